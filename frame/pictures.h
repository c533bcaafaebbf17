#pragma once
// The wizard's pictures, drawn at the sizes the layouts give them (twips).
#include <QPixmap>

QPixmap WelcomePicture(int widthTwips, int heightTwips);
// The side pictures the main window carries for the pages; variant 0 general, 1 one design,
// 2 two-part labels.
QPixmap SidePicture(int variant, int widthTwips, int heightTwips);
QPixmap ProgramIcon();
