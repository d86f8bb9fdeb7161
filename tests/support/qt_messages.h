// What Qt writes to the error output while a piece of a test runs, without
// the offscreen platform's own notes on what it cannot do for a window
// ("This plugin does not support raise()"): a window system takes those
// calls, and the program writes nothing there.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ob::testing {

inline bool Is_Offscreen_Note(const QString& text)
{
    return text.startsWith(QLatin1String("This plugin does not support "));
}

// Records the messages from its making to its end.
class Qt_Message_Recorder {
public:
    Qt_Message_Recorder()
    {
        messages().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (!Is_Offscreen_Note(text))
                messages() << text;
        });
    }
    ~Qt_Message_Recorder() { qInstallMessageHandler(m_previous); }
    Qt_Message_Recorder(const Qt_Message_Recorder&) = delete;
    Qt_Message_Recorder& operator=(const Qt_Message_Recorder&) = delete;

    QStringList seen() const { return messages(); }
    QString text() const { return messages().join(QLatin1Char('\n')); }

private:
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace ob::testing
