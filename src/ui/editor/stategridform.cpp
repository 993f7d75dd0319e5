/*
 * A dialog that lists each paragraph in a read-only table, with its number in the first column and
 * the entries of its link text in the columns after it. fill rebuilds every row from the given
 * list, and Esci closes the dialog by accepting it.
 */
#include "stategridform.h"

#include "model/listaparagrafi.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TgridForm::TgridForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("gridForm"));
    setWindowTitle(QStringLiteral("Visualizzazione griglia di stato del libro"));
    resize(820, 520);

    m_grid = new QTableWidget(0, kColumns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setDefaultSectionSize(48);
    m_grid->verticalHeader()->hide();
    // The header row stays empty, with no column numbers.
    m_grid->setHorizontalHeaderLabels(QStringList(kColumns, QString()));

    m_esci = new QPushButton(QStringLiteral("Esci"), this);
    m_esci->setObjectName(QStringLiteral("escibtn"));
    connect(m_esci, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_esci);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void TgridForm::fill(const ListaParagrafi &paragrafi)
{
    // Repaints are held off while every item is rebuilt, and are allowed once at the end.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    m_grid->setRowCount(paragrafi.count());
    for (int row = 0; row < paragrafi.count(); ++row) {
        const TParagrafo *p = paragrafi.at(row);
        m_grid->setItem(row, 0, new QTableWidgetItem(QString::number(p->numero)));
        // Each entry of the link list ends with '*'; text after the last one is no entry.
        qsizetype from = 0;
        // Example: link "12*34*x" gives "12" in column 1 and "34" in column 2; any entry beyond
        // the last of the kColumns columns is dropped too.
        for (int col = 1; col < kColumns; ++col) {
            const qsizetype star = p->link.indexOf(QLatin1Char('*'), from);
            if (star < 0)
                break;
            m_grid->setItem(row, col, new QTableWidgetItem(p->link.mid(from, star - from)));
            from = star + 1;
        }
    }
    m_grid->setUpdatesEnabled(true);
}
