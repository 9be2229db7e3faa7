#pragma once

// The window names Windows fonts ("宋体", "Perpetua Titling MT", "Arial"). Maps them onto
// families that Linux has (the Noto CJK and Liberation packages), so the Chinese texts render
// in a like style instead of as boxes. Call once, after the application object exists.
void installFontSubstitutions();
