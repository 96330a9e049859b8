#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The language choice, "English" (EN) or "Chinese" (CN), and the central store: a PostgreSQL
// address and, for this run only, its password. It stores nothing; the main window fills it and
// reads it after acceptance.
class OptionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptionDialog(QWidget* parent);
    ~OptionDialog() override;

    QComboBox* cbbLanguage = nullptr;
    QLineEdit* edtDatabase = nullptr;
    QLineEdit* edtDatabasePassword = nullptr;
    QLabel* lblDatabaseNote = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
