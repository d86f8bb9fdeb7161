// The window that hosts the report kit's preview of a print run in mode
// "view": a sizable top-level window, opened maximised, whose client area
// belongs to the preview; the preview follows its size.
#pragma once

#include "forms/Form.h"

#include <cstdint>

class PrevWindow : public ob::forms::Form {
    Q_OBJECT
public:
    explicit PrevWindow(QWidget* parent = nullptr);
    ~PrevWindow() override;

    int Load_flg = 0;   // 1 from loading until the first resize

    // The one window (nullptr while unloaded).
    static PrevWindow* Instance();
    // Loads a fresh window, shows it maximised and answers its handle.
    static int32_t Show_Window();
    static void Unload_Window();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;
    // While it is open it stays in front of the main window.
    bool event(QEvent* e) override;
};
