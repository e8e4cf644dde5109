/* A controller-interface module with no model in it: the generator
 * contactor closed, a constant generator torque read from its input file,
 * no brake, zero pitch. Run in both OpenFAST builds, it shows how far
 * OpenFAST's own arithmetic differs between them. */
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

static float torque_nm = 0.0f;

static int read_torque(const char *path)
{
    FILE *file = fopen(path, "r");
    if (file == NULL) {
        return 0;
    }
    const int read = fscanf(file, "%f", &torque_nm);
    fclose(file);
    return read == 1;
}

EXPORTED void DISCON(float *avrSWAP, int *aviFAIL, const char *accINFILE, char *avcOUTNAME, char *avcMSG)
{
    (void)avcOUTNAME;
    *aviFAIL = 0;
    const int status = (int)avrSWAP[0];
    if (status == 0 && !read_torque(accINFILE)) {
        const size_t room = avrSWAP[48] > 1.0f ? (size_t)avrSWAP[48] : 1;
        (void)snprintf(avcMSG, room, "constant torque: no number in %s", accINFILE);
        *aviFAIL = -1;
        return;
    }
    avrSWAP[34] = 1.0f;      /* record 35: contactor closed */
    avrSWAP[35] = 0.0f;      /* record 36: brake off */
    avrSWAP[106] = 0.0f;     /* record 107: no brake torque */
    avrSWAP[46] = torque_nm; /* record 47 */
    avrSWAP[44] = 0.0f;      /* record 45: collective pitch */
    avrSWAP[41] = avrSWAP[42] = avrSWAP[43] = 0.0f;
}
