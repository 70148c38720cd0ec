// Loads a Segmentation object with the toolkit's own reader (dcmseg) and
// prints what it found, one line each: "segments N", "frames N", then
// "segment NUMBER LABEL" per segment. Exit 1 when the toolkit refuses it.
#include <cstdio>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmseg/segdoc.h>
#include <dcmtk/dcmseg/segment.h>
#include <dcmtk/oflog/oflog.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: segmentation_load_check FILE\n");
        return 2;
    }
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    DcmSegmentation* loaded = nullptr;
    const OFCondition result = DcmSegmentation::loadFile(argv[1], loaded);
    if (result.bad() || loaded == nullptr) {
        std::fprintf(stderr, "the toolkit refused %s: %s\n", argv[1], result.text());
        return 1;
    }
    std::printf("segments %zu\nframes %zu\n", loaded->getNumberOfSegments(), loaded->getNumberOfFrames());
    for (size_t n = 1; n <= loaded->getNumberOfSegments(); ++n) {
        DcmSegment* segment = loaded->getSegment(n);
        OFString label;
        if (segment != nullptr)
            segment->getSegmentLabel(label);
        std::printf("segment %zu %s\n", n, label.c_str());
    }
    delete loaded;
    return 0;
}
