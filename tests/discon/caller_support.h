/* What the C caller needs from the C++ side of the project, behind a C
   interface: the call-sequence file, the parameter table and checks, and
   the reference, the core itself fed the inputs the module says it feeds it. */
#ifndef DISCON_CALLER_SUPPORT_H
#define DISCON_CALLER_SUPPORT_H

#ifdef __cplusplus
extern "C" {
#endif

enum { SUPPORT_PARAMETER_COUNT = 14 };

/* The parameter table: its K-th TOML key (the order of the table). */
const char *support_parameter_key(int k);
/* The gearbox ratio of a parameter set in the table's order. */
float support_gearbox_ratio(const float *parameters);
/* 1 when the project's parameter check finds an error in the set. */
int support_parameters_have_errors(const float *parameters);

/* The worked examples' reference parameter set with a soft-start window of
   SOFTSTART_S, in the table's order. */
void support_reference_parameters(float softstart_s, float *parameters);

/* The [generator] table of a controller input file into PARAMETERS (the
   table's order); 0 when it cannot be read, with the reason on standard error. */
int support_read_generator_table(const char *path, float *parameters);

/* The call-sequence file (tests/replay/calls.txt); the count of sequences,
   or -1 with the reason on standard error. */
int support_read_calls(const char *path);
int support_sequence_count(void);
const char *support_sequence_name(int sequence);
int support_call_count(int sequence);
/* The parameters of the sequence's first call, in the table's order. */
void support_sequence_parameters(int sequence, float *parameters);
/* One call: its time, its low-speed shaft speed and its switches as the
   model reads them (on, engaged: 1 or 0). */
void support_sequence_call(int sequence, int call, float *time, float *omega, int *generator_on, int *brake_on);

/* The core on a generator record of its own. */
typedef struct reference reference;
reference *reference_new(const float *parameters);
void reference_free(reference *r);
/* One call with the module's inputs: TIME (record 2), GENERATOR_SPEED
   (record 20), the switches. Gives what the module must write: the
   generator torque (record 47), the brake torque's magnitude (107), the
   contactor (35); and whether the torques are finite. */
int reference_step(reference *r, float time, float generator_speed, int generator_on, int brake_on,
                   float *generator_torque, float *brake_torque, float *contactor);

/* Edits of a checkpoint file, written back with a checksum that fits. */
enum checkpoint_edit {
    EDIT_NONE,
    EDIT_LINE_LENGTH,   /* the soft-start line's length set to 3000 */
    EDIT_LINE_TEXT,     /* one character of the soft-start line changed */
    EDIT_FLAG,          /* the record's first-call flag set to 2 */
    EDIT_RATED_TORQUE,  /* the latched rated torque doubled */
    EDIT_RANGE_RULES    /* an operating-range rule no run can break */
};
/* Reads the checkpoint at PATH, edits it and writes it back, its size and
   checksum made to fit; 0 when it cannot, with the reason on standard error. */
int support_edit_checkpoint(const char *path, enum checkpoint_edit edit);

#ifdef __cplusplus
}
#endif
#endif
