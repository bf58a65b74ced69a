// Pictures of the main window and the splash, drawn at run time: the maker's and the product's
// logos, the splash picture and the 19 frames of the link-status animation.
#pragma once

#include <QPixmap>
#include <QSize>
#include <vector>

namespace master {

// 19 frames of 100 x 32 pixels: the PC and the unit joined by a line; frame 1 shows the line
// idle, frames 2..19 a pulse travelling from the PC to the unit and back.
std::vector<QPixmap> drawInfoPictures();
// The maker's logo (Image2) and the product's (Image3).
QPixmap drawMakerLogo(QSize size);
QPixmap drawProductLogo(QSize size);
// The splash picture (imgSplash).
QPixmap drawSplashPicture(QSize size);

} // namespace master
