#pragma once

class QString;
class QWidget;

// Prepares a screen's window while it loads: the program's icon ("ICONVEX"),
// the window tools, and F1 opening the user guide at the screen's section.
// Each step is tried on its own; a screen is usable without any of them.
void PrepararVentana(QWidget* window);

// The user guide: installed beside the program (share/doc/kt410 under the
// prefix of its bin folder); a build tree copies it to the same place.
QString UserGuidePath();
// The guide's section about a screen (its class name), or "" for the top.
QString UserGuideSection(const QWidget* window);
