/*
 * Builds the non-modal check window: a findings tab, a figures tab with book totals above a
 * per-paragraph table, and a row of buttons. setResult pushes one CheckResult into both models and
 * the figure labels, and the window keeps nothing else of it. Every choice the author makes leaves
 * as a signal. A double-click becomes paragraphChosen, a selected finding or a closing becomes
 * nameChosen, and Aggiorna or the spelling box becomes refreshRequested, which the owner answers
 * with a new setResult.
 */
#include "ui/check/checkform.h"

#include "core/i18n/trmsg.h"
#include "ui/check/checkfindingsmodel.h"
#include "ui/check/paragraphfiguresmodel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QTableView *table(const char *name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    // Every table allows one whole row selected at a time and no editing: rows are chosen, never
    // changed.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // Rows of one height: the view need not measure every row of a long book.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
    // The arrow starts on column 1, which matches the findings model's default paragraph order.
    view->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    return view;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TcheckForm::TcheckForm(const QString &gfxDir, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("checkForm"));
    setWindowTitle(QStringLiteral("Verifica libro"));
    setModal(false);
    resize(640, 480);

    // The order must be error, warning, note, because the findings model picks a picture by the
    // severity's index.
    const std::array<QIcon, 3> icons{QIcon(gfxDir + QStringLiteral("/check_error.png")),
                                     QIcon(gfxDir + QStringLiteral("/check_warning.png")),
                                     QIcon(gfxDir + QStringLiteral("/check_info.png"))};
    m_findingsModel = new CheckFindingsModel(icons, this);
    m_figuresModel = new ParagraphFiguresModel(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("checkTabs"));
    // Tab captions are left empty here and set by translateTexts at the end of the constructor.
    m_tabs->addTab(buildFindingsPage(), QString());
    m_tabs->addTab(buildFiguresPage(), QString());

    m_aggiorna = new QPushButton(QStringLiteral("Aggiorna"), this);
    m_aggiorna->setObjectName(QStringLiteral("aggiornabtn"));
    connect(m_aggiorna, &QPushButton::clicked, this, &TcheckForm::refreshRequested);
    m_esci = new QPushButton(QStringLiteral("Esci"), this);
    m_esci->setObjectName(QStringLiteral("escibtn"));
    connect(m_esci, &QPushButton::clicked, this, &QWidget::close);
    // Closed by its button, the window's own or Escape: what it lit goes out.
    connect(this, &QDialog::finished, this, [this] { Q_EMIT nameChosen(QString()); });

    // Off at first, as in the check command: spelling findings are many in a draft.
    m_ortografia = new QCheckBox(QStringLiteral("Controlla anche l'ortografia"), this);
    m_ortografia->setObjectName(QStringLiteral("ortografiacheck"));
    // Both ticking and unticking ask for a new check, so the spelling findings appear or
    // disappear.
    connect(m_ortografia, &QCheckBox::toggled, this, &TcheckForm::refreshRequested);
    // Stays empty until showSpellingState writes the progress text or a missing-dictionary notice.
    m_spellingState = label("ortografialabel", QString(), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_aggiorna);
    buttons->addWidget(m_ortografia);
    // This label takes the spare width, which pushes Esci to the right edge.
    buttons->addWidget(m_spellingState, 1);
    buttons->addWidget(m_esci);
    layout->addLayout(buttons);
    translateTexts();
}

QWidget *TcheckForm::buildFindingsPage()
{
    auto *page = new QWidget(m_tabs);
    page->setObjectName(QStringLiteral("problemiPage"));
    m_findings = table("findingsGrid", page);
    // The model must be set before the selection connection below, because the view has a
    // selection model only once it has a model.
    m_findings->setModel(m_findingsModel);
    // Narrow widths for the severity picture and the paragraph number; the message column
    // stretches over the rest.
    m_findings->setColumnWidth(0, 28);
    m_findings->setColumnWidth(1, 60);
    connect(m_findings, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        // The row goes through the model's order map, so a sorted table still names the right
        // finding; a finding with no paragraph does nothing.
        const CheckFinding &f = m_findingsModel->findingAt(index.row());
        if (f.hasParagraph)
            Q_EMIT paragraphChosen(f.paragraph);
    });
    // A row chosen by click or key; a new check empties the selection without a choice.
    connect(m_findings->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // With single selection there is at most one row, and its finding's name goes out even
        // when it is empty.
        const QModelIndexList rows = m_findings->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            Q_EMIT nameChosen(m_findingsModel->findingAt(rows.constFirst().row()).name);
    });
    m_summary = label("riassuntolabel", QString(), page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_findings, 1);
    layout->addWidget(m_summary);
    return page;
}

QWidget *TcheckForm::buildFiguresPage()
{
    auto *page = new QWidget(m_tabs);
    page->setObjectName(QStringLiteral("statistichePage"));
    struct Figure
    {
        const char *caption;
        const char *value;
        const char *text;
    };
    // The order here must match the numbers list in setResult one to one, because the values are
    // filled by index into m_values.
    const Figure figures[] = {
        {"paragrafilabel", "paragrafivalue", "Paragrafi:"},
        {"parolelabel", "parolevalue", "Parole:"},
        {"linklabel", "linkvalue", "Link:"},
        {"finalilabel", "finalivalue", "Paragrafi finali:"},
        {"mortalilabel", "mortalivalue", "Paragrafi mortali:"},
        {"vicolilabel", "vicolivalue", "Vicoli ciechi:"},
        {"irraggiungibililabel", "irraggiungibilivalue", "Irraggiungibili:"},
        {"percorsolabel", "percorsovalue", "Percorso più breve verso un finale:"}};
    auto *grid = new QGridLayout;
    int row = 0;
    for (const Figure &f : figures) {
        // fromUtf8 is used because captions such as the shortest-path one carry accented letters.
        grid->addWidget(label(f.caption, QString::fromUtf8(f.text), page), row, 0);
        QLabel *value = label(f.value, QString(), page);
        // Values can be selected with the mouse so that a figure can be copied.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row, 1);
        m_values << value;
        ++row;
    }
    // An empty third column takes the spare width, keeping captions and values packed at the left.
    grid->setColumnStretch(2, 1);
    m_figures = table("figuresGrid", page);
    // The arrow moves to column 0, the figures model's default order by number.
    m_figures->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    m_figures->setModel(m_figuresModel);
    connect(m_figures, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The row is mapped through the figures model's current sort, so the paragraph opened is
        // the one shown.
        if (index.isValid())
            Q_EMIT paragraphChosen(m_figuresModel->figuresAt(index.row()).numero);
    });
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(m_figures, 1);
    return page;
}

void TcheckForm::translateTexts()
{
    // This also runs on every setResult, so the tab captions follow a language change at the next
    // check.
    m_tabs->setTabText(0, TrMsg(QStringLiteral("Problemi")));
    m_tabs->setTabText(1, TrMsg(QStringLiteral("Statistiche")));
}

void TcheckForm::fitHeaders(QTableView *view)
{
    // Headers are translated: a longer word (Spanish "Enlaces de salida") widens its column
    // rather than being cut. The last column stretches anyway.
    QHeaderView *header = view->horizontalHeader();
    // The condition c + 1 < count skips the last column. qMax only widens, so a column already
    // wider than its hint (90 against 70, say) is left as it is.
    for (int c = 0; c + 1 < header->count(); ++c)
        header->resizeSection(c, qMax(header->sectionSize(c), header->sectionSizeHint(c)));
}

void TcheckForm::setResult(const CheckResult &result)
{
    translateTexts();
    m_findingsModel->setFindings(result.findings);
    m_figuresModel->setFigures(result.statistics.perParagraph);
    // Only the figures table is fitted: the findings table keeps its set widths, and its message
    // column stretches.
    fitHeaders(m_figures);
    m_summary->setText(result.summary());
    const CheckStatistics &s = result.statistics;
    const int numbers[] = {s.paragraphs, s.words,    s.links,       s.endings,
                           s.deaths,     s.deadEnds, s.unreachable, s.shortestEndingPath};
    for (int i = 0; i < m_values.size(); ++i)
        m_values.at(i)->setText(numbers[i] >= 0 ? QString::number(numbers[i])
                                                : TrMsg(QStringLiteral("nessuno")));
}

bool TcheckForm::spellingWanted() const
{
    return m_ortografia->isChecked();
}

void TcheckForm::showSpellingState(bool busy, const QString &notice)
{
    // While busy, the notice is ignored; otherwise an empty notice clears the label.
    m_spellingState->setText(busy ? TrMsg(QStringLiteral("Controllo dell'ortografia in corso..."))
                                  : notice);
}
