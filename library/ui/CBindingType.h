#pragma once

#include "library/AlbumInformation.h"

#include <QDialog>

#include <array>

class CAlbumData;
class QLineEdit;
class QRadioButton;

// The album information dialog (476, "修改画册信息"): a thin window over
// AlbumInformation. OK writes the resolution into the album; the caller
// then applies the binding and the spread-edit flag (Information()).
class CBindingType : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 476;

    explicit CBindingType(CAlbumData& album, QWidget* parent = nullptr);

    const AlbumInformation& Information() const { return m_info; }

public slots:
    void accept() override;

private:
    void showBinding();

    CAlbumData& m_album;
    AlbumInformation m_info;
    std::array<QRadioButton*, 4> m_bindings{};
    QLineEdit* m_resolution = nullptr;
};
