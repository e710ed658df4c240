// The rectangle a job covers on the machine, in millimetres of the work coordinates
// whose origin is the anchor — what framing traces before the job is cut.
#pragma once

class CCorvexaDoc;
struct PenNode;

struct FrameBox {
    double dMinX = 0, dMinY = 0;  // millimetres from the anchor, machine axes (Y up)
    double dMaxX = 0, dMaxY = 0;
    double Width() const { return dMaxX - dMinX; }
    double Height() const { return dMaxY - dMinY; }
};

// The box of a placed job (job coordinates in millimetres, as the output run leaves
// them) on the machine for anchor 1..9: the program's axis signs applied.
// False when the job is empty.
bool PlacedJobFrameBox(PenNode* pJob, int nAnchor, FrameBox& box);

// A job extent of dWidth x dHeight millimetres placed about anchor 1..9, as the
// output run and the program place it.
FrameBox ExtentFrameBox(double dWidth, double dHeight, int nAnchor);

// What framing traces for a document: the job of the last output run when the
// document holds one, else the drawing (pDrawing: the view's pens; a picture's
// size for a bitmap document) placed about the anchor. False when there is nothing.
bool DocumentFrameBox(const CCorvexaDoc& doc, PenNode* pDrawing, int nAnchor, FrameBox& box);
