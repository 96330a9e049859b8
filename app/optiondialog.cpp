/*
 * Lays out the option fields and the two buttons. Ok ends the dialog with accept() and Cancel with
 * reject(); nothing is read, checked or stored here.
 */
#include "optiondialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OptionDialog::OptionDialog(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setWindowTitle(tr("Options"));

    cbbLanguage = new QComboBox(this);
    cbbLanguage->setObjectName(QStringLiteral("cbbLanguage"));
    // The shown text is translated while the item data keeps the fixed code, so the chosen code
    // reads the same in every interface language.
    cbbLanguage->addItem(QIcon(), tr("English"), QStringLiteral("EN"));
    cbbLanguage->addItem(QIcon(), tr("Chinese"), QStringLiteral("CN"));
    cbbLanguage->setAccessibleName(tr("Language"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* label = new QLabel(tr("Language"), this);
    // The buddy links the label to the field it names, so a mnemonic in the label text moves focus
    // to that field.
    label->setBuddy(cbbLanguage);
    form->addRow(label, cbbLanguage);

    edtDatabase = new QLineEdit(this);
    edtDatabase->setObjectName(QStringLiteral("edtDatabase"));
    edtDatabase->setPlaceholderText(QStringLiteral("postgresql://user@host/logdesk"));
    edtDatabase->setAccessibleName(tr("Central store address"));
    edtDatabase->setClearButtonEnabled(true);
    // Room for a whole address such as postgresql://dock1@qa-db.example:5432/logdesk.
    edtDatabase->setMinimumWidth(edtDatabase->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 46);
    auto* databaseLabel = new QLabel(tr("Central store (PostgreSQL)"), this);
    databaseLabel->setBuddy(edtDatabase);
    form->addRow(databaseLabel, edtDatabase);

    edtDatabasePassword = new QLineEdit(this);
    edtDatabasePassword->setObjectName(QStringLiteral("edtDatabasePassword"));
    // Kept apart from the address field, with its text masked on screen.
    edtDatabasePassword->setEchoMode(QLineEdit::Password);
    edtDatabasePassword->setAccessibleName(tr("Central store password"));
    auto* passwordLabel = new QLabel(tr("Password"), this);
    passwordLabel->setBuddy(edtDatabasePassword);
    form->addRow(passwordLabel, edtDatabasePassword);

    lblDatabaseNote = new QLabel(tr("Every stored download is also sent to this database; leave it empty to keep the "
                                    "History on this PC only. The password is used until Logdesk ends and never "
                                    "saved: to keep it, put it in the PostgreSQL password file (.pgpass) or in "
                                    "PGPASSWORD."),
                                 this);
    lblDatabaseNote->setObjectName(QStringLiteral("lblDatabaseNote"));
    // Word wrap lets the long note take the dialog's width instead of forcing the dialog wider.
    lblDatabaseNote->setWordWrap(true);

    // Replaces the flags given to the constructor: a plain dialog whose title bar offers only the
    // close button.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    btnOk = new QPushButton(tr("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAccessibleName(tr("Ok"));
    // As the default button, Ok is pressed by Enter from any field.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAccessibleName(tr("Cancel"));

    auto* buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout;
    layout->addLayout(form);
    // Below the form, not in it: a wrapped text in a form row lets the form shrink below its fields.
    layout->addWidget(lblDatabaseNote);
    layout->addLayout(buttons);
    setLayout(layout);
    // At least 560 pixels, or the form's own minimum plus 24 when that is wider: a form needing
    // 600 gives 624.
    setMinimumWidth(qMax(560, form->minimumSize().width() + 24));

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

OptionDialog::~OptionDialog() = default;
