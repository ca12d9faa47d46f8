// Identifies the engine build.
extern const char kEngineVersion[] = "Vorlane Engine 0.1";
