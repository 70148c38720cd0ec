#ifndef SLICEGRAFT_APP_DICTIONARY_PRELOAD_H
#define SLICEGRAFT_APP_DICTIONARY_PRELOAD_H

#include <thread>

// Loads the toolkit's data dictionary on a thread of its own while the run
// reads its volume, which needs no dictionary: the dictionary is a text file
// of thousands of entries that the toolkit otherwise parses on the first
// DICOM file it reads. wait() (or the destructor) returns once it is loaded;
// call it before the run touches DICOM. Where no thread can be started the
// dictionary loads on first use, as without this.
class DictionaryPreload {
public:
    DictionaryPreload();
    ~DictionaryPreload();
    DictionaryPreload(const DictionaryPreload&) = delete;
    DictionaryPreload& operator=(const DictionaryPreload&) = delete;

    void wait();

private:
    std::thread loader_;
};

#endif
