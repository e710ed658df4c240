#include "ui/app/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <fcntl.h>

#include "engine/settings/data_dir.h"
#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_builtin.h"
#include "engine/text/texts_window.h"
#include "engine/util/file_io.h"
#include "engine/version.h"
#include "ui/app/caption_fit.h"
#include "ui/app/commands.h"

std::string ReadEditionText(const std::string& strDataDir) {
    FileHandle f;
    if (!f.Open(strDataDir + "edition", O_RDONLY)) return kDefaultEdition;
    char buf[kEditionMaxBytes];
    const int64_t n = f.ReadAt(0, buf, sizeof buf);
    if (n < 0) return kDefaultEdition;
    std::string s(buf, static_cast<size_t>(n));
    // Cutting at 255 bytes may split a character: its leading bytes go.
    size_t i = s.size(), nCont = 0;
    while (i > 0 && nCont < 3 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++nCont;
    }
    if (i > 0) {
        const unsigned char lead = static_cast<unsigned char>(s[i - 1]);
        const size_t nNeed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (lead >= 0xC0 && nNeed > nCont + 1) s.resize(i - 1);
    }
    return s;
}

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
    // The caption is the Help menu's item without its mnemonic and dots.
    QString strCaption = QString::fromStdString(IText(kMenuSegment, kMenuAbout));
    static const QRegularExpression reMnemonic(QStringLiteral("\\(&.\\)"));
    strCaption.remove(reMnemonic);
    strCaption.remove(QLatin1Char('&'));
    strCaption.remove(QStringLiteral("..."));
    setWindowTitle(strCaption.trimmed());
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(QIcon(QStringLiteral(":/icons/corvexa.svg")).pixmap(64, 64));
    auto* pText = new QLabel(QStringLiteral("<b>Corvexa %1</b><br>%2")
                                 .arg(QString::fromUtf8(kCorvexaVersion),
                                      QString::fromStdString(IText(kWindowSegment, kTextAboutDescription)).toHtmlEscaped()),
                             this);
    pText->setWordWrap(true);
    m_pEdition = new QLabel(this);
    m_pEdition->setObjectName(QStringLiteral("control1282"));
    m_pEdition->setProperty("controlId", kEditionControlId);
    m_pEdition->setVisible(false);
    m_pEdition->setText(QString::fromStdString(ReadEditionText(g_strDataDir)));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pIcon, 0, Qt::AlignTop);
    pRow->addWidget(pText, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pRow);
    pLayout->addWidget(m_pEdition);
    pLayout->addWidget(pButtons);
    setMinimumWidth(360);
    FitCaption(*this);
}
