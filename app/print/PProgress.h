// The progress window: one line of text and a bar of 0 to 100, shown while
// the print dialogs print to the printer and while the long maintenance
// commands and the deletion of estimates run. Application-modal while it is
// shown, so nothing else of the program takes a click meanwhile. Setting the
// bar repaints it and lets no other event run: it is called inside
// database transactions.
#pragma once

#include "forms/Form.h"

#include <QLabel>
#include <QProgressBar>

class PProgress : public ob::forms::Form {
    Q_OBJECT
public:
    explicit PProgress(QWidget* parent = nullptr);
    ~PProgress() override;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // The one window, loaded afresh by Show_Window (nullptr while unloaded).
    static PProgress* Instance();
    // Loads and shows the window modeless with its title and text.
    static void Show_Window(const QString& caption, const QString& message);
    static void Set_Value(int value);
    static void Unload_Window();
    // The hooks the foundation's long runs call.
    static void Install_Hooks();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
};
