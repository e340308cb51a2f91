// Room for every text of a window of fixed design. Each control shows in the design
// font; where a translation needs more than the design gives, the control, and what holds
// it, grows as little as it must, rather than the text getting a smaller size or losing
// its end.
#pragma once

class QLabel;
class QWidget;

// Every control of Window in the design font, each keeping its own weight and underline.
// Menus keep the desktop's font. Set on each control: the application's style sheet
// would otherwise leave some of them in the desktop's font.
void UseDesignFont(QWidget* Window);

// The width Control needs for its caption, and at least Design.
int RoomFor(QWidget* Control, int Design);

// The height Label needs at its width: its lines, wrapped where it wraps, and at least
// Design.
int RoomBelow(QLabel* Label, int Design);
