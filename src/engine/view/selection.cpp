/*
 * Shifts and restores the pens a drag shows, walking nested rings of pens, paths and segments.
 * MovePreview adds each step to the coordinates already there, so steps add up, while
 * ResetPreviewToBase goes back to the rotation base, so a turn can start from unturned
 * coordinates. Both write to the preview and leave the base alone.
 */
#include "engine/view/selection.h"

// The preview is changed in place, so a caller passes the step since the last call, not the whole
// distance.
void Selection::MovePreview(double dx, double dy) {
    PenNode* const pHead = m_preview.Get();
    PenNode* pPen = pHead;
    if (pPen == nullptr || (dx == 0.0 && dy == 0.0)) return;
    do {
        if (PathNode* pPath = pPen->pFirstPath) {
            do {
                if (SegNode* pSeg = pPath->pFirstSeg) {
                    do {
                        pSeg->x1 += dx;
                        pSeg->y1 += dy;
                        pSeg->x2 += dx;
                        pSeg->y2 += dy;
                        pSeg = pSeg->pNext;
                    } while (pSeg != pPath->pFirstSeg);
                }
                pPath = pPath->pNext;
            } while (pPath != pPen->pFirstPath);
        }
        pPen = pPen->pNext;
    } while (pPen != pHead);
}

// Copies coordinates node by node while both rings keep the same shape, which spares new nodes.
// Without a base the preview stays as it is.
void Selection::ResetPreviewToBase() {
    PenNode* const pBase = m_rotateBase.Get();
    PenNode* const pPreview = m_preview.Get();
    if (pBase == nullptr) return;
    // The preview takes the base's coordinates again (same rings).
    bool bSame = pPreview != nullptr;
    if (bSame) {
        PenNode* a = pBase;
        PenNode* b = pPreview;
        do {
            PathNode* pa = a->pFirstPath;
            PathNode* pb = b->pFirstPath;
            if ((pa == nullptr) != (pb == nullptr)) {
                bSame = false;
                break;
            }
            if (pa != nullptr) {
                do {
                    SegNode* sa = pa->pFirstSeg;
                    SegNode* sb = pb->pFirstSeg;
                    if ((sa == nullptr) != (sb == nullptr)) {
                        bSame = false;
                        break;
                    }
                    if (sa != nullptr) {
                        do {
                            sb->x1 = sa->x1;
                            sb->y1 = sa->y1;
                            sb->x2 = sa->x2;
                            sb->y2 = sa->y2;
                            sa = sa->pNext;
                            sb = sb->pNext;
                        } while (sa != pa->pFirstSeg && sb != pb->pFirstSeg);
                        // Both rings must close on the same step. With 3 base segments against 4,
                        // the base is back at its start while the preview stands at its fourth.
                        if ((sa == pa->pFirstSeg) != (sb == pb->pFirstSeg)) {
                            bSame = false;
                            break;
                        }
                    }
                    pa = pa->pNext;
                    pb = pb->pNext;
                } while (pa != a->pFirstPath && pb != b->pFirstPath);
                if (!bSame || (pa == a->pFirstPath) != (pb == b->pFirstPath)) {
                    bSame = false;
                    break;
                }
            }
            a = a->pNext;
            b = b->pNext;
        } while (a != pBase && b != pPreview);
        if (bSame && (a == pBase) != (b == pPreview)) bSame = false;
    }
    if (!bSame) {
        // Coordinates already written do not matter here, as the preview is built anew from the
        // base.
        m_preview.Reset();
        PenNode* p = pBase;
        do {
            CopyPenAppend(p, m_preview.Address());
            p = p->pNext;
        } while (p != pBase);
    }
}
