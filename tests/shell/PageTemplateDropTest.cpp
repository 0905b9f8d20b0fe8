/*
 * Drops two template files on the same canvas, first a damaged one and then the whole one it was
 * cut from, and finally undoes the drop. Because both use one fixture, the checks after the
 * damaged file also establish the starting state for the good one: one enabled element and undo
 * position 0.
 */
#include "shell/PageTemplateDrop.h"

#include "document/CCanvasUndo.h"
#include "library/PageTemplateApply.h"

#include "MessageRecorder.h"
#include "tests/canvas/CanvasFixtures.h"
#include "tests/library/PageTemplateTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

// A template dropped on the canvas's page is one undo step; a damaged one
// says so once and leaves the page and the undo ring as they were.
TEST(PageTemplateDrop, AppliesInOneUndoStepAndADamagedFileChangesNothing)
{
    canvastest::CanvasFixture f;
    MessageRecorder messages;
    QTemporaryDir dir;
    CanvasController& canvas = *f.controller;
    f.Add(canvastest::Element(1, 10, 10, 50, 50));
    SetElementOrigin(*canvas.m_elements[0], 0);

    const auto element = MakeElement(20, 10, 40, 20);
    TemplateSpec spec;
    spec.kind = 5;
    spec.baseName.clear();
    spec.elements = {element.get()};
    const QByteArray bytes = TemplateBytes(spec);
    const QString cut = dir.filePath("cut.mbk");
    // Two bytes short, so the file begins like a good template and fails only towards its end.
    WriteBytesTo(cut, bytes.left(bytes.size() - 2));
    EXPECT_EQ(DropPageTemplate(canvas, cut, -1, 1, nullptr), 0);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
    EXPECT_EQ(canvas.m_elements.size(), 1u);
    EXPECT_EQ(canvas.m_elements[0]->m_disabled, 0);
    EXPECT_EQ(canvas.m_undoPos, 0);

    const QString good = dir.filePath("good.mbk");
    WriteBytesTo(good, bytes);
    ASSERT_EQ(DropPageTemplate(canvas, good, -1, 1, nullptr), 1);
    ASSERT_EQ(canvas.m_elements.size(), 2u);
    // The old element is disabled and kept in the list, which is why the size is 2 and Undo can
    // bring it back.
    EXPECT_EQ(canvas.m_elements[0]->m_disabled, 1) << "the old template's element";
    EXPECT_EQ(ElementOrigin(*canvas.m_elements[1]), 0);
    EXPECT_EQ(canvas.m_undoPos, 1);
    EXPECT_FALSE(canvas.m_pageBitmap.isNull());

    canvas.Undo();
    EXPECT_EQ(canvas.m_elements.size(), 1u);
    EXPECT_EQ(canvas.m_elements[0]->m_disabled, 0);
}
