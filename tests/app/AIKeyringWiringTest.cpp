#include "ai/engine/APIKeyStore.h"

#include "ShownDocumentWindow.h"

#include <QTest>

// Keyless local servers are the first-run case, often on a machine without a
// keyring or even a session bus: starting and typing must never ask for one.
TEST(AIKeyringWiringTest, AWindowOpensWithoutASessionBusAndNoKeyringCall)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tallowpress-test-bus");
    const int jobsBefore = APIKeyStore::jobsStarted();
    {
        ShownDocumentWindow shown;
        ASSERT_TRUE(shown.window->isVisible());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello"));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(APIKeyStore::jobsStarted(), jobsBefore);
    if (bus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}
