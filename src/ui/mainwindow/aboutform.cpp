#include "ui/mainwindow/aboutform.h"

#include "core/settings/desktop.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/** A label that opens the address in its hint when clicked. */
QLabel *urlLabel(const QString &name, const QString &text, const QString &url, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setToolTip(url);
    label->setCursor(url.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignCenter);
    label->installEventFilter(parent);
    return label;
}

} // namespace

QString TaboutForm::communityPage()
{
    return QStringLiteral("https://www.librogame.net/");
}

TaboutForm::TaboutForm(const QString &gfxDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("aboutForm"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 24);
    // The box is as large as its texts need, and never smaller than its design.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumSize(401, 379);

    // The picture heads the box; the texts stand below it, where nothing is drawn under them.
    // Its map of paragraphs fills rows 20 to 157 of the 401 x 379 design: the band shown keeps
    // all of it, with the same margin above and below.
    constexpr int kBandTop = 4;
    constexpr int kBandHeight = 168;
    auto *sfondo = new QLabel(this);
    sfondo->setObjectName(QStringLiteral("sfondo"));
    const QPixmap picture(gfxDir + QStringLiteral("/sfondo_config.jpg"));
    if (!picture.isNull())
        sfondo->setPixmap(
            picture.scaled(401, 379, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                .copy(0, kBandTop, 401, kBandHeight));
    sfondo->setFixedHeight(kBandHeight);
    sfondo->setAlignment(Qt::AlignCenter);
    layout->addWidget(sfondo);
    auto *title = new QLabel(QStringLiteral("<b>Ramifex</b>"), this);
    title->setObjectName(QStringLiteral("titolo"));
    title->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("versionlabel"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setWordWrap(true);
    layout->addSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_version);
    layout->addStretch();

    auto *credits = new QLabel(QStringLiteral("Un programma per scrivere librogame"), this);
    credits->setObjectName(QStringLiteral("creditslabel"));
    credits->setAlignment(Qt::AlignCenter);
    credits->setWordWrap(true);
    layout->addWidget(credits);
    m_authors = urlLabel(QStringLiteral("autorilabel"), QStringLiteral("Gli autori di Ramifex"),
                         QString(), this);
    layout->addWidget(m_authors);
    layout->addWidget(urlLabel(QStringLiteral("ringraziamentilabel"),
                               QStringLiteral("Grazie alla comunità dei librogame"),
                               communityPage(), this));
    auto *visit = new QLabel(QStringLiteral("Vuoi sapere tutto sui Libri Game? Visita..."), this);
    visit->setObjectName(QStringLiteral("visitalabel"));
    visit->setAlignment(Qt::AlignCenter);
    visit->setWordWrap(true);
    layout->addWidget(visit);
    auto *site = new QPushButton(QStringLiteral("librogame.net"), this);
    site->setToolTip(communityPage());
    site->setObjectName(QStringLiteral("AdvGlowButton1"));
    connect(site, &QPushButton::clicked, this,
            [] { ShellServices::instance().open(communityPage()); });
    layout->addWidget(site);

    auto *hidden = new QLabel(QStringLiteral("TITOLOOOOO"), this);
    hidden->setObjectName(QStringLiteral("titololabel"));
    hidden->hide();
}

void TaboutForm::setVersion(const QString &version)
{
    m_version->setText(version);
}

void TaboutForm::setHomePage(const QString &url)
{
    // Without an address the credit is plain text, not a link that leads nowhere.
    m_authors->setToolTip(url);
    m_authors->setCursor(url.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

bool TaboutForm::eventFilter(QObject *watched, QEvent *e)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (label && e->type() == QEvent::MouseButtonRelease && !label->toolTip().isEmpty()) {
        ShellServices::instance().open(label->toolTip()); // a credit opens the address it names
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TaboutForm::mousePressEvent(QMouseEvent *e)
{
    QDialog::mousePressEvent(e);
    accept();
}
