#include "app/Application.h"
#include "app/DocumentWindow.h"
#include "app/StyleKit.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    Application::prepareEnvironment();
    QApplication app(argc, argv);
    Application::describe(app);
    StyleKit::applyToApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("tallowPress Markdown editor"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Markdown file to open"), QStringLiteral("[FILE]"));
    parser.process(app);
    Application::startServices();

    auto *window = new DocumentWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (parser.positionalArguments().isEmpty() || !window->openFile(parser.positionalArguments().constFirst()))
        window->showUntitled();
    window->show();
    return app.exec();
}
