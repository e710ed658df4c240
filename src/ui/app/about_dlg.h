// The About box. Its control 1282 holds the edition text without showing it.
#pragma once

#include <QDialog>
#include <string>

class QLabel;

inline constexpr size_t kEditionMaxBytes = 255;

// The edition text: the "edition" file of the data directory read whole up to 255
// bytes (an incomplete last UTF-8 character dropped), or the default edition.
std::string ReadEditionText(const std::string& strDataDir);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

    // The hidden control 1282.
    QLabel* EditionControl() const { return m_pEdition; }

private:
    QLabel* m_pEdition = nullptr;
};
