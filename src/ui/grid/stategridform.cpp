/*
 * Builds the state-grid dialog and fills it from a paragraph list: column 0 holds each paragraph's
 * number and columns 1 to 15 the '*'-terminated entries of its link string. A double-click on a
 * cell whose text parses as an integer stores that text in m_chosen and accepts the dialog, so the
 * caller reads chosen() after the dialog closes. The Esci button also accepts but leaves m_chosen
 * untouched.
 */
#include "ui/grid/stategridform.h"

#include "core/i18n/trmsg.h"
#include "core/model/listaparagrafi.h"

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
    // The number, then the links in the order the paragraph makes them.
    QStringList headers{TrMsg(QStringLiteral("N"))};
    for (int col = 1; col < kColumns; ++col)
        headers << TrMsg(QStringLiteral("Link ")) + QString::number(col);
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setMinimumSectionSize(48);
    // Only numeric cells choose: a cell with no item, or text that does not parse, leaves number
    // false and the dialog stays open.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        const QTableWidgetItem *item = m_grid->item(row, col);
        bool number = false;
        if (item)
            item->text().toInt(&number);
        if (!number)
            return;
        m_chosen = item->text();
        accept();
    });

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
    // Updates are off while every row is rebuilt, so the table repaints once at the end rather
    // than once per cell.
    m_grid->setUpdatesEnabled(false);
    // clearContents drops the old items but keeps the header labels; setRowCount then adds or
    // removes rows to match the list.
    m_grid->clearContents();
    m_grid->setRowCount(paragrafi.count());
    for (int row = 0; row < paragrafi.count(); ++row) {
        const TParagrafo *p = paragrafi.at(row);
        m_grid->setItem(row, 0, new QTableWidgetItem(QString::number(p->numero)));
        // Each entry of the link list ends with '*'; text after the last one is no entry.
        qsizetype from = 0;
        for (int col = 1; col < kColumns; ++col) {
            // Example: link "12*7*3" puts 12 in column 1 and 7 in column 2, and "3" has no closing
            // '*', so the loop stops and it is not shown. Entries past the 15th are dropped
            // because col stops at kColumns.
            const qsizetype star = p->link.indexOf(QLatin1Char('*'), from);
            if (star < 0)
                break;
            m_grid->setItem(row, col, new QTableWidgetItem(p->link.mid(from, star - from)));
            from = star + 1;
        }
    }
    m_grid->setUpdatesEnabled(true);
}
