#pragma once
// The wizard's pictures, drawn at the sizes the layouts give them (twips).
#include <QPixmap>

QPixmap WelcomePicture(int widthTwips, int heightTwips);
// The side pictures the main window carries for the pages; variant 0 general, 1 one design,
// 2 two-part labels. The top plainTwips stay the page's grey and fade into the picture, for a
// page whose texts reach into the picture's top.
QPixmap SidePicture(int variant, int widthTwips, int heightTwips, int plainTwips = 0);
QPixmap ProgramIcon();
