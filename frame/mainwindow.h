#pragma once
// The main window as the pages and the Word link reach it: the pictures the pages share, the
// timer that brings the wizard back when Word comes in front, and the hook on the window's
// activation. app/ creates the window, which registers itself here for its lifetime.
namespace vb {
class Image;
class ImageList;
}  // namespace vb

class MainWindow {
public:
    // The one there is, or null while there is none.
    static MainWindow* instance();

    // The side pictures: the general one, the one-design page's, the two-part labels' one.
    virtual vb::Image& backgroundPicture() = 0;
    virtual vb::Image& oneDesignPicture() = 0;
    virtual vb::Image& returnAddressPicture() = 0;
    // The toolbar pictures of the label pages' ribbons.
    virtual vb::ImageList& toolbarPictures() = 0;
    // Watching for Word in front: on while Word is locked.
    virtual void setWordWatch(bool on) = 0;
    // The activation hook; off while the program changes the foreground itself.
    virtual void setActivationHook(bool on) = 0;

protected:
    MainWindow();
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
};
