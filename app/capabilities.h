#pragma once

class Controller;
class WindowMenu;

// Puts every capability's window behind its menu entry of the main window, on its controller.
void addCapabilities(WindowMenu &menu, Controller &c);
