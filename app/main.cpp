// The live program: a person's desktop, the wizard, and the event loop.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "app/program.h"
#include "platform/controls/form.h"
#include "platform/desktop.h"
#include "word/application.h"

namespace {

// Ends the process once it has nothing left to show: the wizard has ended and the last of its
// windows (the word processor's, the help window) has been closed.
class LastWindowWatch : public QObject {
public:
    void check() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            if (!ProgramInUse()) QCoreApplication::quit();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            platform::Desktop::get().ended())
            check();
        return false;
    }

private:
    bool pending_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallLiveDesktop(QCoreApplication::applicationFilePath());
    platform::Desktop& desktop = platform::Desktop::get();

    LastWindowWatch watch;
    app.installEventFilter(&watch);
    auto onEnd = [&watch] { watch.check(); };
    // A later start of the program reaches this one while it runs, the word processor too.
    desktop.setStartRequestHandler([onEnd](const QString& title) { StartAgain(title, onEnd); });

    StartWizard(onEnd);
    const int rc = ProgramInUse() ? app.exec() : 0;
    app.removeEventFilter(&watch);
    word::Application::quit();
    vb::Forms::reset();
    platform::Desktop::uninstall();
    return rc;
}
