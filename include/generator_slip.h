/*
 * generator_slip.h - the one entry point of the GENERATOR library.
 *
 * A host loads GENERATOR.so / GENERATOR.dll by path, resolves the symbol
 * "generator_slip" and calls it through a pointer of type generator_slip_fn.
 * The library, its tests and every host in this project use this header, so
 * the signature cannot drift between them.
 *
 * Arguments, all by reference:
 *   NI      not read (may be null)
 *   INPUT   19 consecutive 32-bit floats, channel k at INPUT[k - 1]
 *   NU      not read (may be null)
 *   OUTPUT  2 consecutive 32-bit floats, both written on every call
 * A null INPUT or OUTPUT makes the call return at once, touching nothing.
 *
 * Calling convention: stdcall on 32-bit Windows (the callee removes its
 * 16 bytes of arguments), the platform's standard convention elsewhere.
 * The exported name is undecorated on every platform.
 */
#ifndef GENERATOR_SLIP_H
#define GENERATOR_SLIP_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#  define GENERATOR_CALL __stdcall
#else
#  define GENERATOR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Channel numbers as counted by the channel tables (from 1). */
enum generator_input_channel {
    GENERATOR_IN_TIME = 1,              /* s, every call */
    GENERATOR_IN_AZIMUTH = 2,           /* -, every call, ignored */
    GENERATOR_IN_OMEGA = 3,             /* rad/s low-speed shaft, every call */
    GENERATOR_IN_ONOFF = 4,             /* generator switch, every call */
    GENERATOR_IN_RATED_POWER = 5,       /* kW, first call */
    GENERATOR_IN_SYNC_SPEED = 6,        /* rpm generator side, first call */
    GENERATOR_IN_RATED_SPEED = 7,       /* rpm generator side, first call */
    GENERATOR_IN_TAU = 8,               /* s, first call */
    GENERATOR_IN_T_SOFTSTART = 9,       /* s, first call */
    GENERATOR_IN_M_SOFTSTART = 10,      /* per unit of rated torque, first call */
    GENERATOR_IN_M_KIP = 11,            /* per unit of rated torque, first call */
    GENERATOR_IN_P_LOSS_1 = 12,         /* per unit of rated power, first call */
    GENERATOR_IN_P_LOSS_2 = 13,         /* per unit of rated power, first call */
    GENERATOR_IN_P_LOSS_3 = 14,         /* per unit of rated power, first call */
    GENERATOR_IN_GEARBOX_RATIO = 15,    /* -, first call */
    GENERATOR_IN_BRAKE_TORQUE = 16,     /* per unit of rated torque, first call */
    GENERATOR_IN_BRAKE_TAU = 17,        /* s, first call */
    GENERATOR_IN_BRAKE = 18,            /* brake switch, every call */
    GENERATOR_IN_BRAKE_RPMLOW = 19      /* rad/s low-speed shaft, first call */
};

enum generator_output_channel {
    GENERATOR_OUT_TORQUE = 1,           /* N*m on the low-speed shaft */
    GENERATOR_OUT_POWER = 2             /* kW electrical */
};

enum {
    GENERATOR_INPUT_COUNT = 19,
    GENERATOR_OUTPUT_COUNT = 2
};

/* Array index of a channel number. */
#define GENERATOR_INDEX(channel) ((channel) - 1)

typedef void (GENERATOR_CALL *generator_slip_fn)(const int32_t *NI,
                                                 const float *INPUT,
                                                 const int32_t *NU,
                                                 float *OUTPUT);

#define GENERATOR_SLIP_SYMBOL "generator_slip"

#if defined(GENERATOR_BUILDING_LIBRARY)
#  if defined(_WIN32)
#    define GENERATOR_API __declspec(dllexport)
#  else
#    define GENERATOR_API __attribute__((visibility("default")))
#  endif
#else
#  if defined(_WIN32)
#    define GENERATOR_API __declspec(dllimport)
#  else
#    define GENERATOR_API
#  endif
#endif

GENERATOR_API void GENERATOR_CALL generator_slip(const int32_t *NI,
                                                 const float *INPUT,
                                                 const int32_t *NU,
                                                 float *OUTPUT);

#ifdef __cplusplus
}
#endif

#endif /* GENERATOR_SLIP_H */
