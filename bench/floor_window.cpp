// The floor of the start-up and product-list measures, as a whole process: a bare Qt window
// with one label, shown until idle. With --list FILE the window holds a plain Qt list filled
// with the catalogue's rows (code, Tab, name) read from FILE.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget w;
    w.resize(585, 373);
    w.setWindowTitle(QStringLiteral("Ohjattu Orlix-toiminto"));
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(new QLabel(QStringLiteral("Tervetuloa")));
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--list")) {
        QFile file(args[2]);
        if (!file.open(QIODevice::ReadOnly)) return 1;
        const QByteArray bytes = file.readAll();
        QStringList rows;
        for (qsizetype at = 0; at + 264 <= bytes.size(); at += 264)
            rows << QString::fromLatin1(bytes.constData() + at + 12, 10).trimmed() + QLatin1Char('\t') +
                        QString::fromLatin1(bytes.constData() + at + 22, 50).trimmed();
        auto* list = new QListWidget;
        list->setUniformItemSizes(true);
        list->addItems(rows);
        layout->addWidget(list);
    }
    w.show();
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
    return 0;
}
