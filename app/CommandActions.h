#pragma once

#include "app/CommandUpdateRules.h"

#include <QHash>
#include <QObject>

#include <optional>

class QAction;

// One QAction per command id of the ribbon and the accelerators. Every
// trigger is reported as (id, palette index -1); galleries report their
// item through Trigger. Update rules set the enabled and check states.
class CommandActions : public QObject {
    Q_OBJECT
public:
    explicit CommandActions(QObject* parent = nullptr);

    QAction* Action(int id);
    [[nodiscard]] bool Has(int id) const { return m_actions.contains(id); }
    QList<int> Ids() const { return m_actions.keys(); }

    // Sets one action's state; a check state makes the action checkable.
    void Apply(int id, const CommandState& state);
    // Evaluates every action against the snapshot; an action made later
    // (a ribbon category built when first shown) starts from the same one.
    void ApplyAll(const UpdateSnapshot& snapshot);

    void Trigger(int id, int paletteIndex = -1);

signals:
    void CommandTriggered(int id, int paletteIndex);

private:
    QHash<int, QAction*> m_actions;
    bool m_applying = false;
    std::optional<UpdateSnapshot> m_lastSnapshot;
};
