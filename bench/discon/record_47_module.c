/* The anchor of the module's benchmark: a controller-interface module that
   does nothing but write a generator torque demand (record 47), loaded and
   called exactly as the generator's module is. */
#if defined(_WIN32)
#define ANCHOR_API __declspec(dllexport)
#else
#define ANCHOR_API __attribute__((visibility("default")))
#endif

/* OpenFAST looks the entry point up by this name. */
/* NOLINTNEXTLINE(readability-identifier-naming) */
ANCHOR_API void DISCON(float *avrSWAP, int *aviFAIL, const char *accINFILE, char *avcOUTNAME, char *avcMSG)
{
    (void)accINFILE;
    (void)avcOUTNAME;
    (void)avcMSG;
    avrSWAP[47 - 1] = 12000.0f;
    *aviFAIL = 0;
}
