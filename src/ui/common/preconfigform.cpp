/*
 * Builds a small dialog with three radio buttons in one group, an OK button that accepts it and a
 * way for callers to read the choice through language(). The buttons' group ids 0, 1 and 2 follow
 * the order of the names.
 */
#include "ui/common/preconfigform.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Tformpreconfig::Tformpreconfig(QWidget *parent) : QDialog(parent)
{
    // Shown before any language is known, so its texts stay as they are.
    setObjectName(QStringLiteral("formpreconfig"));
    setWindowTitle(QStringLiteral("Pre config"));
    auto *box = new QGroupBox(QStringLiteral("Select RFX language"), this);
    box->setObjectName(QStringLiteral("languageRG"));
    m_group = new QButtonGroup(this);
    auto *inner = new QVBoxLayout(box);
    const QStringList names{QStringLiteral("Italian"), QStringLiteral("English"),
                            QStringLiteral("Spanish")};
    for (int i = 0; i < names.size(); ++i) {
        auto *radio = new QRadioButton(names.at(i), box);
        radio->setObjectName(QStringLiteral("languageRG%1").arg(i));
        m_group->addButton(radio, i);
        inner->addWidget(radio);
    }
    // The first button starts checked, so a choice exists however the dialog is closed.
    m_group->button(0)->setChecked(true);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okbtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

int Tformpreconfig::language() const
{
    // checkedId is -1 when no button is checked; qMax turns that into 0.
    return qMax(0, m_group->checkedId());
}

void Tformpreconfig::setLanguage(int language)
{
    // An id with no button, such as 5 or -1, gives null and the current choice stays.
    if (auto *b = m_group->button(language))
        b->setChecked(true);
}
