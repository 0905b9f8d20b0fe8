/*
 * Edits a private copy of one album type. The constructor hands the copy to the size fields, and
 * the choose and toggle methods then change it at once. Size texts, name, description and icon
 * path stay with the caller until passed in. Accept is the last step and merges them into the
 * copy, which the caller fetches through Type.
 */
#include "library/AlbumTypeEditor.h"

#include "platform/Gbk.h"

AlbumTypeEditor::AlbumTypeEditor(const tagALBUMTYPE& type, bool nameLocked) : m_type(type), m_nameLocked(nameLocked)
{
    m_fields.Show(m_type);
}

int AlbumTypeEditor::BindingItem(int32_t binding)
{
    if (binding == BindingOther)
        return 4;
    // Codes without a combo item, such as BindingNone (6), give -1.
    return binding >= BindingButterfly && binding <= BindingIronRing ? binding - 1 : -1;
}

int32_t AlbumTypeEditor::BindingOfItem(int item)
{
    // The item isn't checked here: -1 would become 0, which is no binding code, so
    // ChooseBindingItem tests the range first.
    return item == 4 ? BindingOther : item + 1;
}

AlbumTypeEditor::Controls AlbumTypeEditor::GetControls() const
{
    Controls c;
    c.singlePage = m_type.singlePage;
    c.bindingItem = BindingItem(m_type.binding);
    c.butterflyChecked = m_type.butterflyAllowed != 0;
    c.changeableChecked = m_type.bindingChangeable != 0;
    c.bindingEnabled = m_type.singlePage == 0;
    c.categoryItem = m_type.category;
    return c;
}

QString AlbumTypeEditor::IconText() const
{
    return platform::StoredPathToLocal(m_type.iconFile);
}

std::optional<AlbumTypeEditor::NameFix> AlbumTypeEditor::FilterName(const QString& text, int selectionStart)
{
    // Each call removes one character, in the order of this string and not of the text: "a:b\c"
    // first loses the backslash, and a second call takes the colon.
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : kForbidden) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0) {
            QString fixed = text;
            fixed.remove(at, 1);
            return NameFix{fixed, selectionStart > 0 ? selectionStart - 1 : 0};
        }
    }
    return std::nullopt;
}

std::optional<FieldError> AlbumTypeEditor::ChangeUnit(int unit, const AlbumSizeTexts& texts)
{
    return m_fields.ReadAndChangeUnit(unit, texts);
}

std::optional<FieldError> AlbumTypeEditor::ChooseDoublePages(const AlbumSizeTexts& texts)
{
    // The switch to double pages stands even when the texts are refused and an error is returned.
    m_type.singlePage = 0;
    return m_fields.ReadAndMakeEven(texts);
}

void AlbumTypeEditor::ChooseSinglePage()
{
    m_type.singlePage = 1;
    m_type.bindingChangeable = 0;
}

void AlbumTypeEditor::ChooseBindingItem(int item)
{
    if (item < 0 || item > 4)
        return;
    m_type.binding = BindingOfItem(item);
    if (m_type.butterflyAllowed == 0 && item == 0)
        m_type.binding = BindingHardShell;
}

void AlbumTypeEditor::ToggleButterfly()
{
    const bool wasOn = m_type.butterflyAllowed != 0;
    m_type.butterflyAllowed = wasOn ? 0 : 1;
    if (wasOn && m_type.binding == BindingButterfly)
        m_type.binding = BindingHardShell;
}

void AlbumTypeEditor::ToggleBindingChangeable()
{
    m_type.bindingChangeable = m_type.bindingChangeable ? 0 : 1;
}

void AlbumTypeEditor::ChooseCategory(int item)
{
    if (item >= 0 && item <= 4)
        m_type.category = item;
}

std::optional<FieldError> AlbumTypeEditor::Accept(const AlbumSizeTexts& texts, const QString& name,
                                                  const QString& description, const QString& iconText)
{
    // Reading comes first, so an error leaves the copy as it was before the call.
    if (auto error = m_fields.Read(texts))
        return error;
    if (m_type.singlePage == 0)
        m_fields.MakeBasePagesEven();
    m_fields.StoreInto(m_type);
    // The limit counts UTF-16 units before the conversion: 40 Chinese characters pass and take 80
    // bytes in GBK.
    if (!m_nameLocked)
        m_type.name = platform::ToGbk(name.left(kMaxNameLength));
    m_type.description = platform::ToGbk(description);
    // An icon left as shown keeps its stored name (a stream of the file).
    if (iconText != IconText())
        m_type.iconFile = platform::LocalPathToStored(iconText);
    // Repeated from the choose and toggle methods because the constructor takes a type with this
    // pair of values unchanged.
    if (m_type.butterflyAllowed == 0 && m_type.binding == BindingButterfly)
        m_type.binding = BindingHardShell;
    return std::nullopt;
}
