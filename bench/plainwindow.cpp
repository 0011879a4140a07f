// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up baseline: what plain Qt needs to show a main window with a
// menu bar and a rich text field of the size of the program's content area.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("Fichier"));
    file->addAction(QStringLiteral("Préférences..."));
    file->addAction(QStringLiteral("Quitter"));
    window.menuBar()->addMenu(QStringLiteral("Édition"))->addAction(QStringLiteral("Copier"));
    auto *field = new QTextEdit(&window);
    field->setFixedSize(720, 520);
    window.setCentralWidget(field);
    window.show();
    return app.exec();
}
