#pragma once

class MainWindow;
class WindowMenu;

// Puts every capability's window behind its menu entry.
void addCapabilities(WindowMenu &menu, MainWindow &window);
