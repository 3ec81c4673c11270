#include "app/VeskApp.h"

#include "app/AppDelegate.h"
#include "app/Application.h"
#include "app/DocumentWindow.h"
#include "app/SceneGraphBackend.h"
#include "app/SingleInstance.h"
#include "platform/SystemQuitRequests.h"
#include "platform/UserDefaults.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

void describeArguments(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("tallowPress Markdown editor"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to open as tabs"),
                                 QStringLiteral("[FILE…]"));
}

// --help and --version answer on the terminal, so they must not need a
// display: they are handled before the GUI application exists. Anything
// else (Qt's own -platform, -style …) is left to the GUI application.
void answerHelpOrVersion(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    describeArguments(parser);
    parser.parse(arguments);
    const bool answers = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
                         || parser.isSet(QStringLiteral("version"));
    if (!answers)
        return;
    // Prints the answer and ends the process.
    QCoreApplication app(argc, argv);
    Application::describe(app);
    parser.process(app);
}

} // namespace

int VeskApp::run(int argc, char *argv[])
{
    answerHelpOrVersion(argc, argv);
    Application::prepareEnvironment();
    QApplication app(argc, argv);
    Application::describe(app);

    QCommandLineParser parser;
    describeArguments(parser);
    parser.process(app);
    const QStringList files = parser.positionalArguments();

    // A second launch hands its files to the running program and ends.
    SingleInstance instance(SingleInstance::defaultServerName());
    if (!instance.becomePrimary(files))
        return 0;

    SceneGraphBackend::chooseForThisMachine();
    // Fonts first: the style kit decides on its UI font the first time it is asked.
    AppDelegate::registerBundledFonts();
    StyleKit::applyToApplication(app);
    Application::startServices();

    AppDelegate delegate(UserDefaults::standard());
    QObject::connect(&instance, &SingleInstance::filesReceived, &delegate, [&delegate](const QStringList &paths) {
        // Files from a second launch become tabs of the key window; with
        // nothing to show, an untitled document.
        if ((paths.isEmpty() || delegate.openFiles(paths).isEmpty()) && !delegate.keyWindow())
            delegate.openUntitled();
        if (DocumentWindow *window = delegate.keyWindow()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    });
    // A shutdown, log-out or closed terminal keeps what was typed.
    SystemQuitRequests systemQuit;
    delegate.followSystemQuit(systemQuit);
    delegate.finishLaunching(files);
    return app.exec();
}
