// Shows the demonstration form; with --screenshot it saves a picture of the
// screen once the window has been drawn, then quits.
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

#include "ui/DemoForm.h"

int main(int argc, char** argv) {
    platform::Runtime runtime(argc, argv);
    QString shot;
    bool dark = false;
    // Flags may come in any order. --screenshot takes the next argument as the file path and is
    // ignored when it is the last argument; unknown arguments are skipped.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--dark"))
            dark = true;
        else if (arg == QLatin1String("--screenshot") && i + 1 < argc)
            shot = QString::fromLocal8Bit(argv[++i]);
    }
    // The Fusion style draws from the application palette, so the dark colours set below take
    // effect in the controls.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (dark) {
        QPalette p;
        p.setColor(QPalette::Window, QColor(45, 45, 48));
        p.setColor(QPalette::WindowText, QColor(230, 230, 230));
        p.setColor(QPalette::Base, QColor(30, 30, 30));
        p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
        p.setColor(QPalette::Text, QColor(230, 230, 230));
        p.setColor(QPalette::Button, QColor(60, 60, 64));
        p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        p.setColor(QPalette::Highlight, QColor(38, 79, 120));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Light, QColor(80, 80, 84));
        p.setColor(QPalette::Mid, QColor(25, 25, 28));
        p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
        p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
        QApplication::setPalette(p);
    }
    // The window is created inside Run and placed at 40, 40.
    return runtime.Run([&] {
        auto demo = platform::ImplicitInstance<uitest::DemoWindow>();
        demo->Left(40);
        demo->Top(40);
        if (!shot.isEmpty())
            QTimer::singleShot(1500, [shot] {
                // After 1.5 seconds, giving the window time to be drawn, grabWindow(0) captures
                // the whole primary screen rather than only the demo window. The program then
                // quits, so a scripted run ends by itself.
                QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
                QCoreApplication::quit();
            });
    });
}
