/*
 * Stacks the page's labels from the top, the first with the program version decoded from GBK; the
 * closing stretch takes the spare height below them.
 */
#include "app/ui/CSysinfobox.h"

#include "document/CEnvParam.h"
#include "platform/Gbk.h"
#include "platform/ui/CTStatic.h"

#include <QVBoxLayout>

CSysinfobox::CSysinfobox(QWidget* parent) : SettingsPage(parent)
{
    auto* column = new QVBoxLayout(this);
    m_product = label(QStringLiteral("Lirvane专业版 %1").arg(platform::FromGbk(Env().m_programVersion)));
    column->addWidget(m_product);
    column->addWidget(label(QStringLiteral("画册设计、预览与在线冲印")));
    column->addWidget(label(QStringLiteral("技术支持请访问公司主页")));
    column->addStretch(1);
}
