#pragma once

#include "export/ExportError.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <variant>

// The one shape of every asynchronous export (PDF, DOCX): the caller passes a
// context object, a completion and optionally a cancel token; the exporter
// answers exactly once with the file's bytes or an ExportError, on the
// context's thread and never before the starting call has returned. Nothing is
// delivered once the context is destroyed.

// The bytes of the exported file, or why there are none.
class ExportResult
{
public:
    ExportResult(QByteArray bytes)
        : m_value(std::move(bytes))
    {
    }
    ExportResult(ExportError error)
        : m_value(std::move(error))
    {
    }

    bool hasBytes() const { return std::holds_alternative<QByteArray>(m_value); }
    explicit operator bool() const { return hasBytes(); }

    // Only when hasBytes().
    const QByteArray &bytes() const { return std::get<QByteArray>(m_value); }
    // Only when !hasBytes().
    const ExportError &error() const { return std::get<ExportError>(m_value); }

private:
    std::variant<QByteArray, ExportError> m_value;
};

using ExportCompletion = std::function<void(const ExportResult &)>;

// Asks a running export to stop. Copies share one flag, so the caller keeps a
// copy and the exporter checks its own between steps (from any thread); a
// cancelled export completes with ExportError::Kind::cancelled. A default token
// is live and can be cancelled like any other.
class ExportCancelToken
{
public:
    ExportCancelToken()
        : m_flag(std::make_shared<std::atomic_bool>(false))
    {
    }

    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

// Where and to whom one export answers. Exporters keep one per run and call
// deliver() once, on the context's thread: work done on a worker comes back
// first (QFuture::then with a context, a watcher), since a context may only
// be looked at from its own thread.
class ExportReply
{
public:
    ExportReply(QObject *context, ExportCompletion completion, ExportCancelToken cancel = {})
        : m_context(context)
        , m_completion(std::move(completion))
        , m_cancel(std::move(cancel))
    {
    }

    const ExportCancelToken &cancelToken() const { return m_cancel; }
    bool isCancelled() const { return m_cancel.isCancelled(); }
    // True once nobody waits for the answer any more (the context is gone),
    // so the exporter may stop early. Only on the context's thread.
    bool isAbandoned() const { return !m_context; }

    // Queues the completion on the context's thread; the result of a cancelled
    // run becomes ExportError::Kind::cancelled whatever the work produced.
    void deliver(ExportResult result) const
    {
        Q_ASSERT(!m_context || m_context->thread() == QThread::currentThread());
        if (!m_context || !m_completion)
            return;
        if (m_cancel.isCancelled())
            result = ExportError(ExportError::Kind::cancelled);
        QMetaObject::invokeMethod(
            m_context.data(),
            [completion = m_completion, result = std::move(result)] { completion(result); },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    ExportCompletion m_completion;
    ExportCancelToken m_cancel;
};
