#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

// Builds the PDF grid page on a worker thread. Each start() is a new
// generation: an older one still running is told to stop, and a result that
// is no longer the newest is dropped, however late it finishes.
class PdfGridLoader : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PdfGridLoader() override;

    void start(const QByteArray &pdf);
    // Drops whatever is running (e.g. when PDF mode ends).
    void cancel();

    quint64 generation() const { return m_generation->load(); }

Q_SIGNALS:
    // The complete grid page of the newest generation.
    void gridReady(const QString &html);
    // The newest generation's bytes did not open as a PDF.
    void gridFailed();

private:
    // Shared with the workers, which outlive neither the result check nor
    // need this object to still exist.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
};
