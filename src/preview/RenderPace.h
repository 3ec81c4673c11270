#pragma once

#include <QList>
#include <QtGlobal>

#include <utility>

// How soon the preview renders after an edit, from what its updates cost.
//
// An update is cheap while rendering the text and showing the page take less
// than the pauses between the user's keys, or less than about a second
// whatever the pauses: it starts the usual short delay after the last edit,
// and the preview follows the typing, a few keys behind when an update costs
// more than a key's pause. An update that costs seconds would finish long
// after the next keys, and each key would start the whole work again (a
// paragraph of megabytes takes seconds to parse and to lay out): it waits
// until typing stops, and the page keeps what it shows meanwhile. While the
// user types on, an update comes every typingInterval() with the newest text,
// however close together the keys come; the first key after a pause is shown
// after the short delay. After an
// update, the next one does not start before the page has had as long again
// as it took, so that rendering the next text and laying out the last one
// never keep more than about one core busy between them.
//
// Only updates of edits set the pace, and the page's rest. The text as it
// was opened, or set anew (a reload, a template, another theme), is rendered
// whole and loaded as a fresh page, cold, where an edit renders a block or
// two and patches them in: such an update tells nothing of what the edits
// after it cost.
//
// Plain values in, plain values out: times are milliseconds of one monotonic
// clock, given by the caller, so the rules can be driven without waiting.
class RenderPace
{
public:
    // `followDelayMs`: the delay after an edit while updates are cheap.
    explicit RenderPace(int followDelayMs);

    // Updates costing up to this much always follow the typing: a busy
    // machine makes an ordinary update of a large note cost hundreds of
    // milliseconds, and a preview standing still while the user types looks
    // broken.
    static constexpr qint64 alwaysFollowMs = 1000;
    // No key for this long and typing has stopped: updates that wait for a
    // pause start then. A person leaves far shorter gaps between the keys of
    // a word and between words.
    static constexpr qint64 stopPauseMs = 600;
    // An update of many seconds waits for a longer pause, a tenth of what it
    // costs up to this: started by a slow typist's gap, it would keep a core
    // busy long after the next key, and then run again for that key.
    static constexpr qint64 longestStopPauseMs = 2000;
    // While the user types on, an update starts at most this long after the
    // one before. Each update of a long note sets the page's engine to work
    // in three processes (script, layout, raster, composition) for several
    // times what rendering the text costs, and a person at their pace types
    // two or three keys in this time: the preview still moves with the text
    // while the eyes are on the editor, at half the work.
    static constexpr qint64 typingIntervalMs = 300;
    // A long note's update costs the engine more: its page holds hundreds of
    // runs that each layout, paint and visibility check walks, and the whole
    // page is written anew. The interval grows with the note, by
    // typingIntervalPerMiBMs for each MiB of text, up to alwaysFollowMs: a
    // note of a megabyte updates about every 0.7 s while typed in, and its
    // preview then costs each key less than half of what it did at 0.3 s.
    static constexpr qint64 typingIntervalPerMiBMs = 400;
    // The interval while the user types on, for the text last rendered.
    qint64 typingInterval() const;

    // The user edited the text at `now`.
    void noteEdit(qint64 now);
    // Whether an edit came since the last render started: the next render
    // is one of an edit.
    bool editsWaiting() const { return m_firstUnrenderedEdit >= 0; }
    // A render of the newest text, `textLength` characters, started at `now`.
    void noteRenderStarted(qint64 now, qsizetype textLength = 0);
    // A render of the text took `ms` (on the render thread); `ofEdit`: it
    // rendered an edit (see editsWaiting()).
    void noteRenderCost(qint64 ms, bool ofEdit = true);
    // A new page went to the preview at `now`; `page` tells it from the
    // others (its text's address), `ofEdit`: it shows an edit. Until the
    // page reports what it took, it is taken to be as busy as with the last
    // page of an edit.
    void notePageHandedOver(qint64 now, quintptr page, bool ofEdit);
    // The preview took `ms` to take `page`, done at `now`. The preview may
    // tell it after newer pages went to it; a page it took that was not
    // handed over here (the one shown while a note loads) is of no edit.
    void notePageCost(qint64 now, qint64 ms, quintptr page);

    // The pause between keys while the user types: the recent gaps shorter
    // than a stop, averaged; 0 before any.
    qint64 typingGap() const { return m_typingGap; }
    // What one update of an edit costs, render and page, as the pace
    // reckons it: each the lesser of its last two costs, and nothing until
    // two were measured. Both are wall time, which a moment of load, the
    // first update after a pause (its page written into fresh memory) or
    // the first patch after a load (scripts and layout still cold) can make
    // many times the usual: one slow update alone does not hold the preview
    // back while the user types, two in a row do.
    qint64 updateCost() const;
    // The render's part of it.
    qint64 renderCost() const;
    // The page's part of it.
    qint64 pageCost() const;
    // Whether updates now wait until typing stops.
    bool waitsForPause() const;
    // How long without a key counts as typing having stopped.
    qint64 stopPause() const;
    // Whether, at `now`, updates wait for typing that has not stopped yet.
    bool holdsForTyping(qint64 now) const;
    // Whether the last edit went on a burst of typing that has not stopped
    // at `now`.
    bool typingGoesOn(qint64 now) const;

    // How long after `now` the render of the newest text should start.
    int renderDelay(qint64 now) const;

private:
    int m_followDelay;
    qint64 m_lastEdit = -1;
    // The last edit came within a stop's pause of the one before.
    bool m_editWentOn = false;
    qint64 m_lastRenderStart = -1;
    qsizetype m_renderedLength = 0;
    qint64 m_typingGap = 0;
    // The last two costs of something, -1 for none yet: the lesser of them
    // once there are two, else nothing.
    struct LastTwo
    {
        qint64 last = -1;
        qint64 before = -1;

        void add(qint64 ms);
        qint64 lesser() const;
    };
    // Of the renders of edits, and of their pages.
    LastTwo m_renderCosts;
    LastTwo m_pageCosts;
    // The first edit since the last render started; -1 for none.
    qint64 m_firstUnrenderedEdit = -1;
    // The pages last handed over, newest last, and whether each showed an
    // edit.
    QList<std::pair<quintptr, bool>> m_pagesHandedOver;
    // No render starts before this time (the page's rest); -1 for none.
    qint64 m_restUntil = -1;
};
