// The least a Qt program does to show Vurl's window: the same widgets at the same places (a
// File menu with its items, two labelled fields, one of them read-only, and a button), with
// nothing behind them but Enter showing an answer: the first argument, else the line typed.
// vurl's start-up and its answer to Enter are measured beside it.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Vurl - Juniper");
    window.setGeometry(200, 200, 301, 152);

    auto* bar = new QMenuBar(&window);
    bar->setNativeMenuBar(false);
    bar->setGeometry(0, 0, 301, 21);
    QMenu* file = bar->addMenu("File");
    file->addAction("Load Brain")->setShortcut(QKeySequence("Ctrl+L"));
    file->addAction("About Vurl")->setShortcut(QKeySequence("Ctrl+A"));
    file->addSeparator();
    file->addAction("Quit")->setShortcut(QKeySequence("Ctrl+Q"));

    auto* background = new QWidget(&window);
    background->setGeometry(0, 22, 301, 130);
    background->setStyleSheet("background: rgb(232, 232, 232)");
    auto* computer = new QLabel("Computer: ", &window);
    computer->setGeometry(5, 27, 72, 22);
    auto* answer = new QLineEdit(&window);
    answer->setGeometry(77, 27, 219, 22);
    answer->setReadOnly(true);
    auto* user = new QLabel("User: ", &window);
    user->setGeometry(5, 57, 72, 22);
    auto* line = new QLineEdit(&window);
    line->setGeometry(77, 57, 219, 22);
    auto* button = new QPushButton("(Press Enter)", &window);
    button->setGeometry(5, 122, 291, 24);
    button->setDefault(true);
    line->setFocus();
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QObject::connect(line, &QLineEdit::returnPressed, [answer, line, given] {
        answer->setText(given.isEmpty() ? line->text() : given);
        line->clear();
    });

    window.show();
    return application.exec();
}
