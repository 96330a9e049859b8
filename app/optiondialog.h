#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// The language choice: "English" (EN) or "Chinese" (CN). It stores nothing; the main window
// preselects the current code and reads the chosen one after acceptance.
class OptionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptionDialog(QWidget* parent);
    ~OptionDialog() override;

    QComboBox* cbbLanguage = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
