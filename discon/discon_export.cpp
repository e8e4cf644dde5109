// The module's one export, DISCON, with C linkage and the C calling
// convention, as the controller interface declares it. Everything else in
// the module is hidden (the version script or the .def file).
#include "discon_call.h"

#if defined(_WIN32)
#define DISCON_API
#else
#define DISCON_API __attribute__((visibility("default")))
#endif

// OpenFAST looks the entry point up by this name.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" DISCON_API void DISCON(float *avrSWAP, int *aviFAIL, const char *accINFILE, char *avcOUTNAME,
                                  char *avcMSG)
{
    if (avrSWAP == nullptr || aviFAIL == nullptr) {
        return;  // no record array or no flag to answer in: nothing can be done or said
    }
    discon_call(avrSWAP, aviFAIL, accINFILE, avcOUTNAME, avcMSG);
}
