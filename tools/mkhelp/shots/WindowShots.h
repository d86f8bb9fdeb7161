// Pictures of the program's windows for its help file: the program started
// on the offscreen platform in a data folder of its own, each window opened
// from the menu item, button or tool button a user would press, drawn by
// its own code and saved as it shows. A window's picture follows its layout
// because the pictures are made from the same code at every build.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace Window_Shots {

struct Shot {
    QString file;     // the picture's name in the help ("user1.png")
    QString window;   // the window's object name ("User1")
    QString title;    // its title as it shows
    QImage image;
};

// Called with each window just before its picture is taken.
using Before_Shot = std::function<void(const QString& file, QWidget* window)>;

// Starts the program in the current folder (a data folder as the build
// ships it) and takes the picture of every window of the tour, in order.
// The current folder's databases are written to on the way (a new estimate,
// a customer); a QApplication must exist.
std::vector<Shot> Take_All(const Before_Shot& before = {});

} // namespace Window_Shots
