/*
 * Keeps one QAction per command id, made when first asked for, and funnels their triggers into the
 * CommandTriggered signal. State flows the other way: ApplyAll stores a snapshot and evaluates it
 * for the actions that exist, and Action evaluates the stored one for an action made later.
 */
#include "app/CommandActions.h"

#include "app/CommandIcons.h"
#include "app/CommandRegistry.h"
#include "app/RibbonDefinition.h"

#include <QAction>

CommandActions::CommandActions(QObject* parent) : QObject(parent) {}

QAction* CommandActions::Action(int id)
{
    if (QAction* action = m_actions.value(id))
        return action;
    auto* action = new QAction(CommandIcons::Icon(id), RibbonCommands::Label(id), this);
    action->setData(id);
    action->setIconVisibleInMenu(false);
    if (const QString tip = commands::StatusTip(id); !tip.isEmpty())
        action->setStatusTip(tip);
    if (const QString tip = commands::ToolTip(id); !tip.isEmpty())
        action->setToolTip(tip);
    connect(action, &QAction::triggered, this, [this, id] {
        // A check item's own toggle is undone: the update rules own its state.
        if (!m_applying)
            emit CommandTriggered(id, -1);
    });
    m_actions.insert(id, action);
    if (m_lastSnapshot)
        Apply(id, CommandUpdateRules::Evaluate(id, *m_lastSnapshot));
    return action;
}

void CommandActions::Apply(int id, const CommandState& state)
{
    // An id without an action is skipped, not created.
    QAction* action = m_actions.value(id);
    if (!action)
        return;
    m_applying = true;
    action->setEnabled(state.enabled);
    // A negative check leaves the action's check state alone; 1 checks it and 0 unchecks it.
    if (state.check >= 0) {
        action->setCheckable(true);
        action->setChecked(state.check == 1);
    }
    m_applying = false;
}

void CommandActions::ApplyAll(const UpdateSnapshot& snapshot)
{
    // Kept as a copy, so that Action can use it after the caller's snapshot is gone.
    m_lastSnapshot = snapshot;
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
        Apply(it.key(), CommandUpdateRules::Evaluate(it.key(), snapshot));
}

void CommandActions::Trigger(int id, int paletteIndex)
{
    emit CommandTriggered(id, paletteIndex);
}
