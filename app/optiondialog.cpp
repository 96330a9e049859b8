#include "optiondialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OptionDialog::OptionDialog(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setWindowTitle(tr("Language"));

    cbbLanguage = new QComboBox(this);
    cbbLanguage->setObjectName(QStringLiteral("cbbLanguage"));
    cbbLanguage->addItem(QIcon(), tr("English"), QStringLiteral("EN"));
    cbbLanguage->addItem(QIcon(), tr("Chinese"), QStringLiteral("CN"));
    cbbLanguage->setAccessibleName(tr("Language"));

    auto* form = new QFormLayout;
    auto* label = new QLabel(tr("Language"), this);
    label->setBuddy(cbbLanguage);
    form->addRow(label, cbbLanguage);

    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    btnOk = new QPushButton(tr("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAccessibleName(tr("Ok"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAccessibleName(tr("Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout;
    layout->addLayout(form);
    layout->addLayout(buttons);
    setLayout(layout);
    setMinimumWidth(280);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

OptionDialog::~OptionDialog() = default;
