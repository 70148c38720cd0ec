#include "app/dictionary_preload.h"

#include <exception>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>

namespace {

void loadDictionary()
{
    // The first lock creates the global dictionary and reads its files.
    dcmDataDict.rdlock();
    dcmDataDict.rdunlock();
}

}  // namespace

DictionaryPreload::DictionaryPreload()
{
    try {
        loader_ = std::thread(loadDictionary);
    } catch (const std::exception&) {  // no thread: the first use loads it
    }
}

DictionaryPreload::~DictionaryPreload()
{
    wait();
}

void DictionaryPreload::wait()
{
    if (loader_.joinable()) loader_.join();
}
