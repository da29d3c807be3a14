-- The channel database shipped beside the program as "channels.db".
-- Built at build time with: sqlite3 -bail channels.db ".read channels.sql"
--
-- The catalogue reads the views "base" and "base_tr", and the tables "enums",
-- "units" and the view "unit_conversions_all". A channel's qualified id is its
-- base id, its instance index << 16, the version bit 24, the event bit 29 and
-- the text bit 30. "variable_name" is the identifier name of the channel
-- ("id" + variable_name names the id constant in QML).

PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE quantities (
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);

CREATE TABLE units (
    id          INTEGER PRIMARY KEY,
    symbol      TEXT NOT NULL,
    name        TEXT NOT NULL,
    quantity_id INTEGER NOT NULL REFERENCES quantities(id)
);

CREATE TABLE unit_conversions (
    from_unit            INTEGER NOT NULL REFERENCES units(id),
    to_unit              INTEGER NOT NULL REFERENCES units(id),
    offset_pre_multiply  REAL NOT NULL DEFAULT 0,
    multiplier           REAL NOT NULL CHECK (multiplier <> 0),
    offset_post_multiply REAL NOT NULL DEFAULT 0,
    precision_adjust     INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (from_unit, to_unit),
    CHECK (from_unit <> to_unit)
);

CREATE VIEW unit_conversions_all AS
SELECT from_unit, to_unit, offset_pre_multiply, multiplier, offset_post_multiply, precision_adjust
FROM unit_conversions;

CREATE TABLE categories (
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);

CREATE TABLE languages (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL
);

-- Instances of multi-instance channels: index and the suffix added to the
-- name and the variable name.
CREATE TABLE instance_sets (
    set_name TEXT NOT NULL,
    idx      INTEGER NOT NULL CHECK (idx BETWEEN 0 AND 255),
    suffix   TEXT NOT NULL,
    PRIMARY KEY (set_name, idx)
);

CREATE TABLE channel_defs (
    base_id              INTEGER PRIMARY KEY CHECK (base_id BETWEEN 1 AND 65535),
    variable_name        TEXT NOT NULL UNIQUE,
    name                 TEXT NOT NULL,
    abbreviation         TEXT NOT NULL,
    units_id             INTEGER NOT NULL REFERENCES units(id),
    category_id          INTEGER NOT NULL REFERENCES categories(id),
    dec_places           INTEGER NOT NULL DEFAULT 0,
    display_min          REAL NOT NULL DEFAULT 0,
    display_max          REAL NOT NULL DEFAULT 100,
    warning_min          REAL NOT NULL DEFAULT 0,
    warning_max          REAL NOT NULL DEFAULT 100,
    lowpass_frequency_hz REAL NOT NULL DEFAULT 0,
    instance_set         TEXT,
    interpolate          INTEGER NOT NULL DEFAULT 1,
    is_event             INTEGER NOT NULL DEFAULT 0 CHECK (is_event IN (0, 1)),
    is_string            INTEGER NOT NULL DEFAULT 0 CHECK (is_string IN (0, 1)),
    is_runtime           INTEGER NOT NULL DEFAULT 1,
    never_stale          INTEGER NOT NULL DEFAULT 0,
    access_level         INTEGER NOT NULL DEFAULT 0 CHECK (access_level BETWEEN 0 AND 4),
    enumeration_text     TEXT NOT NULL DEFAULT ''
);

CREATE TABLE channel_tr (
    base_id       INTEGER NOT NULL REFERENCES channel_defs(base_id),
    language_code TEXT NOT NULL REFERENCES languages(code),
    name          TEXT NOT NULL,
    abbreviation  TEXT,
    PRIMARY KEY (base_id, language_code)
);

CREATE TABLE enums (
    id         INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 1048575),
    name       TEXT NOT NULL,
    definition TEXT NOT NULL
);

-- One row per channel instance and language.
CREATE VIEW base_tr AS
SELECT
    (d.base_id | (COALESCE(i.idx, 0) << 16) | (1 << 24) | (d.is_event << 29) | (d.is_string << 30)) AS qualified_id,
    d.base_id AS base_id,
    COALESCE(t.name, d.name) || COALESCE(' ' || i.suffix, '') AS name,
    COALESCE(t.abbreviation, d.abbreviation) || COALESCE(' ' || i.suffix, '') AS abbreviation,
    u.symbol AS units,
    d.units_id AS units_id,
    d.dec_places AS dec_places,
    d.interpolate AS interpolate,
    d.lowpass_frequency_hz AS lowpass_frequency_hz,
    d.is_event AS is_event,
    d.is_string AS is_string,
    d.is_runtime AS is_runtime,
    d.display_min AS display_min,
    d.display_max AS display_max,
    d.warning_min AS warning_min,
    d.warning_max AS warning_max,
    d.never_stale AS never_stale,
    c.name AS category,
    q.name AS quantity,
    d.variable_name || COALESCE(REPLACE(i.suffix, ' ', ''), '') AS variable_name,
    d.enumeration_text AS enumeration_text,
    d.access_level AS access_level,
    l.code AS language_code
FROM channel_defs d
CROSS JOIN languages l
LEFT JOIN instance_sets i ON i.set_name = d.instance_set
LEFT JOIN channel_tr t ON t.base_id = d.base_id AND t.language_code = l.code
JOIN units u ON u.id = d.units_id
JOIN quantities q ON q.id = u.quantity_id
JOIN categories c ON c.id = d.category_id;

CREATE VIEW base AS
SELECT qualified_id, base_id, name, abbreviation, units, units_id, dec_places, interpolate,
       lowpass_frequency_hz, is_event, is_string, is_runtime, display_min, display_max,
       warning_min, warning_max, never_stale, category, quantity, variable_name,
       enumeration_text, access_level
FROM base_tr WHERE language_code = 'en';

-- ------------------------------------------------------------------ units

INSERT INTO quantities (id, name) VALUES
    (1, 'None'), (2, 'Speed'), (3, 'Rotational Speed'), (4, 'Temperature'), (5, 'Pressure'),
    (6, 'Voltage'), (7, 'Current'), (8, 'Angle'), (9, 'Acceleration'), (10, 'Power'),
    (11, 'Torque'), (12, 'Distance'), (13, 'Time'), (14, 'Ratio'), (15, 'Volume'),
    (16, 'Volume Flow'), (17, 'Frequency');

INSERT INTO units (id, symbol, name, quantity_id) VALUES
    (1, '', 'none', 1),
    (2, 'km/h', 'kilometres per hour', 2), (3, 'mph', 'miles per hour', 2), (4, 'm/s', 'metres per second', 2),
    (5, 'rpm', 'revolutions per minute', 3), (6, 'rad/s', 'radians per second', 3),
    (7, '°C', 'degrees Celsius', 4), (8, '°F', 'degrees Fahrenheit', 4), (9, 'K', 'kelvin', 4),
    (10, 'kPa', 'kilopascal', 5), (11, 'bar', 'bar', 5), (12, 'psi', 'pounds per square inch', 5),
    (13, 'mbar', 'millibar', 5),
    (14, 'V', 'volt', 6), (15, 'mV', 'millivolt', 6),
    (16, 'A', 'ampere', 7), (17, 'mA', 'milliampere', 7),
    (18, '°', 'degree', 8), (19, 'rad', 'radian', 8), (38, '°/s', 'degrees per second', 8),
    (20, 'g', 'standard gravity', 9), (21, 'm/s²', 'metres per second squared', 9),
    (22, 'kW', 'kilowatt', 10), (23, 'hp', 'horsepower', 10), (24, 'PS', 'metric horsepower', 10),
    (25, 'N·m', 'newton metre', 11), (26, 'lb·ft', 'pound-foot', 11),
    (27, 'km', 'kilometre', 12), (28, 'mi', 'mile', 12), (29, 'm', 'metre', 12), (39, 'mm', 'millimetre', 12),
    (30, 's', 'second', 13), (31, 'ms', 'millisecond', 13), (32, 'min', 'minute', 13), (40, 'h', 'hour', 13),
    (33, '%', 'percent', 14), (41, 'λ', 'lambda', 14),
    (34, 'L', 'litre', 15), (35, 'gal', 'US gallon', 15),
    (36, 'L/h', 'litres per hour', 16), (37, 'gal/h', 'US gallons per hour', 16),
    (42, 'Hz', 'hertz', 17), (43, 'bpm', 'beats per minute', 17);

-- Every conversion in both directions; precision_adjust keeps the shown
-- resolution comparable.
INSERT INTO unit_conversions (from_unit, to_unit, offset_pre_multiply, multiplier, offset_post_multiply, precision_adjust) VALUES
    (2, 3, 0, 0.621371192, 0, 0), (3, 2, 0, 1.609344, 0, 0),
    (2, 4, 0, 0.277777778, 0, 1), (4, 2, 0, 3.6, 0, -1),
    (3, 4, 0, 0.44704, 0, 1), (4, 3, 0, 2.236936292, 0, -1),
    (5, 6, 0, 0.104719755, 0, 2), (6, 5, 0, 9.549296586, 0, -2),
    (7, 8, 0, 1.8, 32, 0), (8, 7, -32, 0.555555556, 0, 0),
    (7, 9, 0, 1, 273.15, 0), (9, 7, 0, 1, -273.15, 0),
    (8, 9, -32, 0.555555556, 273.15, 0), (9, 8, -273.15, 1.8, 32, 0),
    (10, 11, 0, 0.01, 0, 2), (11, 10, 0, 100, 0, -2),
    (10, 12, 0, 0.145037738, 0, 1), (12, 10, 0, 6.894757293, 0, -1),
    (11, 12, 0, 14.503773773, 0, -1), (12, 11, 0, 0.068947573, 0, 1),
    (10, 13, 0, 10, 0, -1), (13, 10, 0, 0.1, 0, 1),
    (11, 13, 0, 1000, 0, -3), (13, 11, 0, 0.001, 0, 3),
    (14, 15, 0, 1000, 0, -3), (15, 14, 0, 0.001, 0, 3),
    (16, 17, 0, 1000, 0, -3), (17, 16, 0, 0.001, 0, 3),
    (18, 19, 0, 0.017453293, 0, 2), (19, 18, 0, 57.295779513, 0, -2),
    (20, 21, 0, 9.80665, 0, -1), (21, 20, 0, 0.101971621, 0, 1),
    (22, 23, 0, 1.341022090, 0, 0), (23, 22, 0, 0.745699872, 0, 0),
    (22, 24, 0, 1.359621617, 0, 0), (24, 22, 0, 0.735498750, 0, 0),
    (23, 24, 0, 1.013869665, 0, 0), (24, 23, 0, 0.986320071, 0, 0),
    (25, 26, 0, 0.737562149, 0, 0), (26, 25, 0, 1.355817948, 0, 0),
    (27, 28, 0, 0.621371192, 0, 0), (28, 27, 0, 1.609344, 0, 0),
    (27, 29, 0, 1000, 0, -3), (29, 27, 0, 0.001, 0, 3),
    (29, 39, 0, 1000, 0, -3), (39, 29, 0, 0.001, 0, 3),
    (30, 31, 0, 1000, 0, -3), (31, 30, 0, 0.001, 0, 3),
    (30, 32, 0, 0.016666667, 0, 2), (32, 30, 0, 60, 0, -2),
    (34, 35, 0, 0.264172052, 0, 1), (35, 34, 0, 3.785411784, 0, -1),
    (36, 37, 0, 0.264172052, 0, 1), (37, 36, 0, 3.785411784, 0, -1);

-- ------------------------------------------------------------------ channels

INSERT INTO categories (id, name) VALUES
    (1, 'Engine'), (2, 'Drivetrain'), (3, 'Chassis'), (4, 'Electrical'), (5, 'GPS'),
    (6, 'Timing'), (7, 'Driver'), (8, 'Tyres'), (9, 'Device'), (10, 'Events');

INSERT INTO languages (code, name) VALUES
    ('en', 'English'), ('ja', '日本語'), ('es', 'Español'), ('zh', '中文'), ('fr', 'Français'), ('de', 'Deutsch');

INSERT INTO instance_sets (set_name, idx, suffix) VALUES
    ('wheel', 0, 'FL'), ('wheel', 1, 'FR'), ('wheel', 2, 'RL'), ('wheel', 3, 'RR'),
    ('cylinder', 0, '1'), ('cylinder', 1, '2'), ('cylinder', 2, '3'), ('cylinder', 3, '4'),
    ('cylinder', 4, '5'), ('cylinder', 5, '6'), ('cylinder', 6, '7'), ('cylinder', 7, '8'),
    ('sensor', 1, '1'), ('sensor', 2, '2'),
    ('bank', 0, 'Bank 1'), ('bank', 1, 'Bank 2'),
    ('sector', 0, '1'), ('sector', 1, '2'), ('sector', 2, '3'),
    ('bus', 0, '1'), ('bus', 1, '2');

INSERT INTO channel_defs (base_id, variable_name, name, abbreviation, units_id, category_id, dec_places,
                          display_min, display_max, warning_min, warning_max, lowpass_frequency_hz, instance_set) VALUES
    -- engine
    (100, 'EngineSpeed', 'Engine Speed', 'RPM', 5, 1, 0, 0, 9000, 0, 8200, 10, NULL),
    (101, 'EngineCoolantTemperature', 'Engine Coolant Temperature', 'ECT', 7, 1, 1, -20, 130, 0, 110, 2, NULL),
    (102, 'EngineOilTemperature', 'Engine Oil Temperature', 'EOT', 7, 1, 1, -20, 160, 0, 135, 2, NULL),
    (103, 'EngineOilPressure', 'Engine Oil Pressure', 'EOP', 10, 1, 0, 0, 800, 150, 700, 20, NULL),
    (104, 'IntakeAirTemperature', 'Intake Air Temperature', 'IAT', 7, 1, 1, -20, 100, -10, 60, 2, NULL),
    (105, 'ManifoldAbsolutePressure', 'Manifold Absolute Pressure', 'MAP', 10, 1, 0, 0, 300, 0, 260, 20, NULL),
    (106, 'ThrottlePositionSensor', 'Throttle Position Sensor', 'TPS', 33, 1, 1, 0, 100, 0, 100, 25, 'sensor'),
    (107, 'PedalPositionSensor', 'Pedal Position Sensor', 'PPS', 33, 7, 1, 0, 100, 0, 100, 25, 'sensor'),
    (108, 'Lambda', 'Lambda', 'LAM', 41, 1, 3, 0.6, 1.4, 0.75, 1.15, 5, 'bank'),
    (109, 'IgnitionAngle', 'Ignition Angle', 'IGN', 18, 1, 1, -10, 50, -5, 45, 0, NULL),
    (110, 'FuelPressure', 'Fuel Pressure', 'FP', 10, 1, 0, 0, 600, 250, 500, 20, NULL),
    (111, 'FuelFlow', 'Fuel Flow', 'FF', 36, 1, 1, 0, 150, 0, 140, 5, NULL),
    (112, 'Gear', 'Gear', 'GEAR', 1, 2, 0, 0, 8, 0, 8, 0, NULL),
    (113, 'EngineLoad', 'Engine Load', 'LOAD', 33, 1, 1, 0, 100, 0, 100, 10, NULL),
    (114, 'BoostPressure', 'Boost Pressure', 'BOOST', 10, 1, 0, -100, 250, -100, 220, 20, NULL),
    (115, 'ExhaustTemperature', 'Exhaust Temperature', 'EGT', 7, 1, 0, 0, 1100, 0, 950, 2, 'cylinder'),
    (116, 'KnockLevel', 'Knock Level', 'KNK', 15, 1, 0, 0, 5000, 0, 3500, 0, 'cylinder'),
    (117, 'InjectorPulseWidth', 'Injector Pulse Width', 'INJ', 31, 1, 2, 0, 25, 0, 22, 0, 'cylinder'),
    (118, 'EngineState', 'Engine State', 'ENG', 1, 1, 0, 0, 4, 0, 4, 0, NULL),
    (119, 'FuelLevel', 'Fuel Level', 'FUEL', 34, 1, 1, 0, 100, 8, 100, 0.2, NULL),
    (120, 'CrankcasePressure', 'Crankcase Pressure', 'CCP', 13, 1, 0, -200, 200, -150, 100, 5, NULL),
    (121, 'BarometricPressure', 'Barometric Pressure', 'BARO', 10, 1, 1, 60, 110, 60, 110, 0.5, NULL),
    (122, 'EngineRunTime', 'Engine Run Time', 'ERT', 30, 1, 0, 0, 86400, 0, 86400, 0, NULL),
    (123, 'IdleTargetSpeed', 'Idle Target Speed', 'IDLE', 5, 1, 0, 0, 2000, 0, 2000, 0, NULL),
    (124, 'RevLimit', 'Rev Limit', 'RLIM', 5, 1, 0, 0, 9000, 0, 9000, 0, NULL),
    (125, 'FuelUsed', 'Fuel Used', 'FUSE', 34, 1, 2, 0, 120, 0, 120, 0, NULL),
    (126, 'VVTIntakeAngle', 'VVT Intake Angle', 'VVTI', 18, 1, 1, -10, 60, -10, 60, 10, 'bank'),
    (127, 'VVTExhaustAngle', 'VVT Exhaust Angle', 'VVTE', 18, 1, 1, -60, 10, -60, 10, 10, 'bank'),
    (128, 'EngineCoolantPressure', 'Engine Coolant Pressure', 'ECP', 10, 1, 0, 0, 300, 0, 250, 5, NULL),
    (129, 'OilLevel', 'Oil Level', 'OIL', 33, 1, 0, 0, 100, 20, 100, 0.2, NULL),
    (130, 'IgnitionAngleCylinder', 'Ignition Angle Cylinder', 'IGNC', 18, 1, 1, -10, 50, -5, 45, 0, 'cylinder'),
    (131, 'EngineFanSpeed', 'Engine Fan Speed', 'FAN', 5, 1, 0, 0, 4000, 0, 4000, 2, NULL),
    -- drivetrain
    (140, 'ClutchPosition', 'Clutch Position', 'CLU', 33, 2, 1, 0, 100, 0, 100, 25, NULL),
    (141, 'BrakePressureFront', 'Brake Pressure Front', 'BPF', 10, 3, 0, 0, 12000, 0, 10000, 20, NULL),
    (142, 'BrakePressureRear', 'Brake Pressure Rear', 'BPR', 10, 3, 0, 0, 12000, 0, 10000, 20, NULL),
    (143, 'GearboxOilTemperature', 'Gearbox Oil Temperature', 'GOT', 7, 2, 1, -20, 160, 0, 130, 2, NULL),
    (144, 'DriveSpeed', 'Drive Speed', 'SPD', 2, 2, 1, 0, 320, 0, 320, 10, NULL),
    (145, 'WheelSpeed', 'Wheel Speed', 'WSP', 2, 2, 1, 0, 320, 0, 320, 10, 'wheel'),
    (146, 'DifferentialTemperature', 'Differential Temperature', 'DIFT', 7, 2, 1, -20, 160, 0, 130, 2, NULL),
    (147, 'ShiftRequest', 'Shift Request', 'SREQ', 1, 2, 0, 0, 2, 0, 2, 0, NULL),
    (148, 'GearshiftControlStatus', 'Gearshift Control Status', 'GCS', 1, 2, 0, 0, 3, 0, 3, 0, NULL),
    (149, 'ClutchSlip', 'Clutch Slip', 'SLIP', 5, 2, 0, 0, 3000, 0, 1500, 5, NULL),
    (150, 'TractionControlLevel', 'Traction Control Level', 'TC', 1, 2, 0, 0, 12, 0, 12, 0, NULL),
    (151, 'DriveMode', 'Drive Mode', 'MODE', 1, 2, 0, 0, 3, 0, 3, 0, NULL),
    (152, 'PropShaftSpeed', 'Prop Shaft Speed', 'PROP', 5, 2, 0, 0, 9000, 0, 9000, 10, NULL),
    (153, 'GearboxOilPressure', 'Gearbox Oil Pressure', 'GOP', 10, 2, 0, 0, 1000, 100, 900, 10, NULL),
    (154, 'WheelSlip', 'Wheel Slip', 'WSL', 33, 2, 1, -50, 50, -20, 20, 10, 'wheel'),
    -- chassis
    (160, 'YawRate', 'Yaw Rate', 'YAW', 38, 3, 1, -120, 120, -100, 100, 10, NULL),
    (161, 'GForceLateral', 'G Force Lateral', 'GLAT', 20, 3, 2, -3, 3, -2.5, 2.5, 8, NULL),
    (162, 'GForceLongitude', 'G Force Longitudinal', 'GLON', 20, 3, 2, -3, 3, -2.5, 2.5, 8, NULL),
    (163, 'GForceVertical', 'G Force Vertical', 'GVRT', 20, 3, 2, -3, 3, -2.5, 2.5, 8, NULL),
    (164, 'SuspensionPosition', 'Suspension Position', 'SUS', 39, 3, 1, 0, 150, 5, 140, 25, 'wheel'),
    (165, 'BrakeDiscTemperature', 'Brake Disc Temperature', 'BDT', 7, 3, 0, 0, 1000, 0, 850, 2, 'wheel'),
    (166, 'RideHeightFront', 'Ride Height Front', 'RHF', 39, 3, 1, 0, 150, 10, 150, 5, NULL),
    (167, 'RideHeightRear', 'Ride Height Rear', 'RHR', 39, 3, 1, 0, 150, 10, 150, 5, NULL),
    (168, 'ABSActive', 'ABS Active', 'ABS', 1, 3, 0, 0, 1, 0, 1, 0, NULL),
    (169, 'PitchAngle', 'Pitch Angle', 'PIT', 18, 3, 2, -10, 10, -5, 5, 10, NULL),
    (170, 'RollAngle', 'Roll Angle', 'ROLL', 18, 3, 2, -10, 10, -5, 5, 10, NULL),
    (171, 'BrakeBias', 'Brake Bias', 'BB', 33, 3, 1, 40, 70, 40, 70, 0, NULL),
    (172, 'BrakePadWear', 'Brake Pad Wear', 'BPW', 33, 3, 0, 0, 100, 0, 80, 0, 'wheel'),
    -- power and torque
    (200, 'EngineTorque', 'Engine Torque', 'TRQ', 25, 1, 0, -100, 900, -100, 900, 10, NULL),
    (201, 'TorqueRequest', 'Torque Request', 'TRQR', 25, 1, 0, -100, 900, -100, 900, 10, NULL),
    (209, 'EnginePower', 'Engine Power', 'PWR', 22, 1, 0, 0, 600, 0, 600, 10, NULL),
    (210, 'WheelPower', 'Wheel Power', 'WPWR', 22, 2, 0, 0, 600, 0, 600, 10, NULL),
    -- electrical
    (300, 'BatteryVoltage', 'Battery Voltage', 'BATT', 14, 4, 2, 8, 16, 11.5, 14.8, 2, NULL),
    (301, 'AlternatorCurrent', 'Alternator Current', 'ALT', 16, 4, 1, 0, 150, 0, 140, 2, NULL),
    (302, 'SensorSupplyVoltage', 'Sensor Supply Voltage', 'SSV', 15, 4, 0, 4500, 5500, 4800, 5200, 2, 'sensor'),
    (303, 'ECUTemperature', 'ECU Temperature', 'ECUT', 7, 4, 1, -20, 120, 0, 95, 1, NULL),
    (304, 'FanDuty', 'Fan Duty', 'FAND', 33, 4, 0, 0, 100, 0, 100, 0, NULL),
    (305, 'FuelPumpDuty', 'Fuel Pump Duty', 'FPD', 33, 4, 0, 0, 100, 0, 100, 0, NULL),
    (306, 'StarterActive', 'Starter Active', 'STRT', 1, 4, 0, 0, 1, 0, 1, 0, NULL),
    (307, 'IgnitionSwitch', 'Ignition Switch', 'IGSW', 1, 4, 0, 0, 3, 0, 3, 0, NULL),
    (308, 'HeadlightsOn', 'Headlights On', 'LGHT', 1, 4, 0, 0, 1, 0, 1, 0, NULL),
    (309, 'BatteryCurrent', 'Battery Current', 'BATI', 16, 4, 1, -100, 100, -80, 80, 2, NULL),
    -- tyres
    (400, 'TyrePressure', 'Tyre Pressure', 'TP', 10, 8, 0, 0, 350, 150, 300, 1, 'wheel'),
    (401, 'TyreTemperature', 'Tyre Temperature', 'TT', 7, 8, 1, 0, 150, 40, 110, 1, 'wheel'),
    (402, 'TyreTemperatureInner', 'Tyre Temperature Inner', 'TTI', 7, 8, 1, 0, 150, 40, 110, 1, 'wheel'),
    (403, 'TyreTemperatureOuter', 'Tyre Temperature Outer', 'TTO', 7, 8, 1, 0, 150, 40, 110, 1, 'wheel'),
    (404, 'TpmsSensorStatus', 'TPMS Sensor Status', 'TPMS', 1, 8, 0, 0, 4, 0, 4, 0, 'wheel'),
    (405, 'TyreWear', 'Tyre Wear', 'TW', 33, 8, 0, 0, 100, 0, 80, 0, 'wheel'),
    (406, 'TyreCompound', 'Tyre Compound', 'TC', 1, 8, 0, 0, 100, 0, 100, 0, NULL),
    -- driver
    (500, 'DriverName', 'Driver Name', 'DRV', 1, 7, 0, 0, 100, 0, 100, 0, NULL),
    (501, 'DriverHeartRate', 'Driver Heart Rate', 'HR', 43, 7, 0, 40, 220, 40, 190, 1, NULL),
    (502, 'PushToPassActive', 'Push To Pass Active', 'P2P', 1, 7, 0, 0, 1, 0, 1, 0, NULL),
    (503, 'PitLimiterActive', 'Pit Limiter Active', 'PLIM', 1, 7, 0, 0, 1, 0, 1, 0, NULL),
    (504, 'DriverMessage', 'Driver Message', 'MSG', 1, 7, 0, 0, 100, 0, 100, 0, NULL),
    (1792, 'SteeringWheelAngle', 'Steering Wheel Angle', 'STR', 18, 7, 1, -540, 540, -540, 540, 15, NULL),
    (1793, 'SteeringWheelSpeed', 'Steering Wheel Speed', 'STRS', 38, 7, 0, -1000, 1000, -1000, 1000, 10, NULL),
    (1794, 'SteeringTorque', 'Steering Torque', 'STRT', 25, 7, 1, -20, 20, -15, 15, 10, NULL),
    -- timing
    (600, 'LapNumber', 'Lap Number', 'LAP', 1, 6, 0, 0, 100, 0, 100, 0, NULL),
    (601, 'LapTime', 'Lap Time', 'LT', 30, 6, 3, 0, 300, 0, 300, 0, NULL),
    (602, 'LastLapTime', 'Last Lap Time', 'LLT', 30, 6, 3, 0, 300, 0, 300, 0, NULL),
    (603, 'BestLapTime', 'Best Lap Time', 'BLT', 30, 6, 3, 0, 300, 0, 300, 0, NULL),
    (604, 'SectorTime', 'Sector Time', 'SEC', 30, 6, 3, 0, 120, 0, 120, 0, 'sector'),
    (605, 'LapDistance', 'Lap Distance', 'LD', 29, 6, 0, 0, 7000, 0, 7000, 0, NULL),
    (606, 'TotalDistance', 'Total Distance', 'DIST', 27, 6, 2, 0, 1000, 0, 1000, 0, NULL),
    (607, 'SessionTime', 'Session Time', 'SES', 32, 6, 1, 0, 180, 0, 180, 0, NULL),
    (608, 'DeltaToBest', 'Delta To Best', 'DLT', 30, 6, 2, -5, 5, -5, 5, 2, NULL),
    (609, 'PitLaneActive', 'Pit Lane Active', 'PIT', 1, 6, 0, 0, 1, 0, 1, 0, NULL),
    (610, 'TrackName', 'Track Name', 'TRK', 1, 6, 0, 0, 100, 0, 100, 0, NULL),
    (611, 'RunningPosition', 'Running Position', 'POS', 1, 6, 0, 1, 40, 1, 40, 0, NULL),
    -- GPS
    (2600, 'GPSSpeed', 'GPS Speed', 'GSPD', 2, 5, 1, 0, 320, 0, 320, 5, NULL),
    (2601, 'GPSHeading', 'GPS Heading', 'HDG', 18, 5, 1, 0, 360, 0, 360, 0, NULL),
    (2602, 'GPSAltitude', 'GPS Altitude', 'ALT', 29, 5, 1, -100, 3000, -100, 3000, 1, NULL),
    (2603, 'GPSSatellites', 'GPS Satellites', 'SATS', 1, 5, 0, 0, 32, 4, 32, 0, NULL),
    (2604, 'GPSFixQuality', 'GPS Fix Quality', 'FIX', 1, 5, 0, 0, 5, 0, 5, 0, NULL),
    (2605, 'GPSTime', 'GPS Time', 'GTIM', 30, 5, 1, 0, 86400, 0, 86400, 0, NULL),
    (2606, 'GPSHDOP', 'GPS HDOP', 'HDOP', 1, 5, 2, 0, 20, 0, 5, 0, NULL),
    (2612, 'GPSLatitude', 'GPS Latitude', 'LAT', 18, 5, 7, -90, 90, -90, 90, 0, NULL),
    (2613, 'GPSLongitude', 'GPS Longitude', 'LON', 18, 5, 7, -180, 180, -180, 180, 0, NULL),
    -- device
    (3000, 'DeviceTemperature', 'Device Temperature', 'DEVT', 7, 9, 1, -20, 100, -10, 80, 1, NULL),
    (3001, 'DeviceUptime', 'Device Uptime', 'UP', 30, 9, 0, 0, 86400, 0, 86400, 0, NULL),
    (3002, 'DeviceSupplyVoltage', 'Device Supply Voltage', 'DEVV', 14, 9, 2, 8, 16, 9, 15, 2, NULL),
    (3003, 'LoggerMemoryUsed', 'Logger Memory Used', 'MEM', 33, 9, 1, 0, 100, 0, 90, 0, NULL),
    (3004, 'LoggerStatus', 'Logger Status', 'LOG', 1, 9, 0, 0, 3, 0, 3, 0, NULL),
    (3005, 'CANBusLoad', 'CAN Bus Load', 'CANL', 33, 9, 1, 0, 100, 0, 80, 1, 'bus'),
    (3006, 'CANErrorCount', 'CAN Error Count', 'CANE', 1, 9, 0, 0, 255, 0, 96, 0, 'bus'),
    (3007, 'DeviceFirmwareVersion', 'Device Firmware Version', 'FW', 1, 9, 0, 0, 100, 0, 100, 0, NULL),
    (3008, 'TelemetrySignalStrength', 'Telemetry Signal Strength', 'RSSI', 33, 9, 0, 0, 100, 20, 100, 1, NULL),
    (3009, 'CPUUsage', 'CPU Usage', 'CPU', 33, 9, 1, 0, 100, 0, 90, 1, NULL),
    (3010, 'DeviceSerialNumber', 'Device Serial Number', 'SN', 1, 9, 0, 0, 100, 0, 100, 0, NULL),
    (3011, 'DeviceSampleRate', 'Device Sample Rate', 'RATE', 42, 9, 0, 0, 1000, 0, 1000, 0, NULL);

-- events (no unit, no range)
INSERT INTO channel_defs (base_id, variable_name, name, abbreviation, units_id, category_id, is_event, interpolate,
                          display_max, warning_max) VALUES
    (2, 'None', 'None', 'NONE', 1, 10, 1, 0, 1, 1),
    (3, 'EngineStart', 'Engine Start', 'ESTA', 1, 10, 1, 0, 1, 1),
    (4, 'EngineStop', 'Engine Stop', 'ESTO', 1, 10, 1, 0, 1, 1),
    (5, 'LapCompleted', 'Lap Completed', 'LAPC', 1, 10, 1, 0, 1, 1),
    (6, 'PitEntry', 'Pit Entry', 'PIN', 1, 10, 1, 0, 1, 1),
    (7, 'PitExit', 'Pit Exit', 'POUT', 1, 10, 1, 0, 1, 1),
    (8, 'ShiftUp', 'Shift Up', 'UP', 1, 10, 1, 0, 1, 1),
    (9, 'ShiftDown', 'Shift Down', 'DN', 1, 10, 1, 0, 1, 1),
    (10, 'OverRevWarning', 'Over Rev Warning', 'OREV', 1, 10, 1, 0, 1, 1),
    (11, 'LowOilPressureWarning', 'Low Oil Pressure Warning', 'LOP', 1, 10, 1, 0, 1, 1),
    (12, 'HighCoolantTemperatureWarning', 'High Coolant Temperature Warning', 'HCT', 1, 10, 1, 0, 1, 1),
    (13, 'LoggingStarted', 'Logging Started', 'LOGS', 1, 10, 1, 0, 1, 1),
    (14, 'LoggingStopped', 'Logging Stopped', 'LOGE', 1, 10, 1, 0, 1, 1),
    (15, 'DeviceReset', 'Device Reset', 'RST', 1, 10, 1, 0, 1, 1),
    (16, 'DiagnosticTroubleCode', 'Diagnostic Trouble Code', 'DTC', 1, 10, 1, 0, 1, 1),
    (17, 'FuelLowWarning', 'Fuel Low Warning', 'FLOW', 1, 10, 1, 0, 1, 1);

-- text channels
UPDATE channel_defs SET is_string = 1, interpolate = 0
WHERE variable_name IN ('DriverName', 'DriverMessage', 'TrackName', 'DeviceFirmwareVersion', 'DeviceSerialNumber',
                        'TyreCompound');

-- values that stay current once received
UPDATE channel_defs SET never_stale = 1
WHERE variable_name IN ('DriverName', 'TrackName', 'DeviceFirmwareVersion', 'DeviceSerialNumber', 'TyreCompound',
                        'LapNumber', 'LastLapTime', 'BestLapTime', 'FuelUsed', 'TotalDistance', 'RevLimit');

-- audiences: 1 dealer, 2 OEM, 3 developer, 4 internal
UPDATE channel_defs SET access_level = 1 WHERE variable_name IN ('KnockLevel', 'InjectorPulseWidth', 'CrankcasePressure');
UPDATE channel_defs SET access_level = 2
WHERE variable_name IN ('IgnitionAngle', 'IgnitionAngleCylinder', 'VVTIntakeAngle', 'VVTExhaustAngle', 'TorqueRequest');
UPDATE channel_defs SET access_level = 3 WHERE variable_name IN ('CPUUsage', 'ECUTemperature', 'CANErrorCount');
UPDATE channel_defs SET access_level = 4 WHERE variable_name IN ('DeviceSerialNumber', 'DeviceReset');

-- ------------------------------------------------------------------ enumerations

INSERT INTO enums (id, name, definition) VALUES
    (1, 'GearPosition', '[{"value":0,"name":"Neutral","shortName":"N"},{"value":1,"name":"First","shortName":"1"},{"value":2,"name":"Second","shortName":"2"},{"value":3,"name":"Third","shortName":"3"},{"value":4,"name":"Fourth","shortName":"4"},{"value":5,"name":"Fifth","shortName":"5"},{"value":6,"name":"Sixth","shortName":"6"},{"value":7,"name":"Seventh","shortName":"7"},{"value":8,"name":"Reverse","shortName":"R"}]'),
    (2, 'EngineState', '0=Off;1=Cranking;2=Running;3=Stalled;4=LimpHome'),
    (3, 'GearshiftControlStatus', '0=Disabled;1=OK;2=Fault;3=Overheated'),
    (4, 'DriveMode', '[{"value":0,"name":"Comfort","shortName":"C","description":"Soft throttle map"},{"value":1,"name":"Sport","shortName":"S"},{"value":2,"name":"Race","shortName":"R"},{"value":3,"name":"Wet","shortName":"W","description":"Reduced torque"}]'),
    (5, 'GPSFixQuality', '0=NoFix;1=GPS;2=DGPS;4=RTKFixed;5=RTKFloat'),
    (6, 'LoggerStatus', '0=Idle;1=Recording;2=Full;3=Error'),
    (7, 'TpmsSensorStatus', '0=OK;1=LowPressure;2=HighTemperature;3=SensorLost;4=LowBattery'),
    (8, 'OnOff', '0=Off;1=On'),
    (9, 'IgnitionSwitch', '0=Off;1=Accessory;2=Run;3=Start'),
    (10, 'ShiftRequest', '0=None;1=Up;2=Down'),
    (11, 'TractionControlMode', '0=Off;1=Low;2=Medium;3=High');

-- Channels carry their texts inline, in either form.
UPDATE channel_defs SET interpolate = 0, enumeration_text = (SELECT definition FROM enums WHERE name = 'GearPosition')
WHERE variable_name = 'Gear';
UPDATE channel_defs SET interpolate = 0, enumeration_text = '0=Off; 1=Cranking; 2=Running; 3=Stalled; 4=Limp Home'
WHERE variable_name = 'EngineState';
UPDATE channel_defs SET interpolate = 0, enumeration_text = '0=Disabled;1=OK;2=Fault;3=Overheated'
WHERE variable_name = 'GearshiftControlStatus';
UPDATE channel_defs SET interpolate = 0, enumeration_text = (SELECT definition FROM enums WHERE name = 'DriveMode')
WHERE variable_name = 'DriveMode';
UPDATE channel_defs SET interpolate = 0, enumeration_text = '0=No Fix;1=GPS;2=DGPS;4=RTK Fixed;5=RTK Float'
WHERE variable_name = 'GPSFixQuality';
UPDATE channel_defs SET interpolate = 0, enumeration_text = '0=Idle;1=Recording;2=Full;3=Error'
WHERE variable_name = 'LoggerStatus';
UPDATE channel_defs SET interpolate = 0,
    enumeration_text = '[{"value":0,"name":"OK"},{"value":1,"name":"Low Pressure"},{"value":2,"name":"High Temperature"},{"value":3,"name":"Sensor Lost"},{"value":4,"name":"Low Battery"}]'
WHERE variable_name = 'TpmsSensorStatus';
UPDATE channel_defs SET interpolate = 0, enumeration_text = '0=Off;1=On'
WHERE variable_name IN ('ABSActive', 'StarterActive', 'HeadlightsOn', 'PushToPassActive', 'PitLimiterActive',
                        'PitLaneActive');
UPDATE channel_defs SET interpolate = 0, enumeration_text = '0=Off;1=Accessory;2=Run;3=Start'
WHERE variable_name = 'IgnitionSwitch';
UPDATE channel_defs SET interpolate = 0, enumeration_text = '0=None;1=Up;2=Down'
WHERE variable_name = 'ShiftRequest';
UPDATE channel_defs SET interpolate = 0
WHERE variable_name IN ('TractionControlLevel', 'LapNumber', 'RunningPosition', 'GPSSatellites', 'CANErrorCount');

-- ------------------------------------------------------------------ translations

INSERT INTO channel_tr (base_id, language_code, name, abbreviation) VALUES
    (100, 'ja', 'エンジン回転数', NULL), (100, 'es', 'Régimen del motor', NULL), (100, 'zh', '发动机转速', NULL),
    (100, 'fr', 'Régime moteur', NULL), (100, 'de', 'Motordrehzahl', 'DZ'),
    (101, 'ja', '冷却水温度', NULL), (101, 'es', 'Temperatura del refrigerante', NULL), (101, 'zh', '冷却液温度', NULL),
    (101, 'fr', 'Température du liquide de refroidissement', NULL), (101, 'de', 'Kühlmitteltemperatur', NULL),
    (103, 'ja', '油圧', NULL), (103, 'es', 'Presión de aceite', NULL), (103, 'zh', '机油压力', NULL),
    (103, 'fr', 'Pression d''huile', NULL), (103, 'de', 'Öldruck', NULL),
    (107, 'ja', 'アクセルペダル位置センサー', NULL), (107, 'es', 'Sensor de posición del pedal', NULL),
    (107, 'zh', '踏板位置传感器', NULL), (107, 'fr', 'Capteur de position de pédale', NULL),
    (107, 'de', 'Pedalwertgeber', NULL),
    (112, 'ja', 'ギア', NULL), (112, 'es', 'Marcha', NULL), (112, 'zh', '挡位', NULL), (112, 'fr', 'Rapport', NULL),
    (112, 'de', 'Gang', NULL),
    (141, 'ja', 'フロントブレーキ圧', NULL), (141, 'es', 'Presión de freno delantera', NULL),
    (141, 'zh', '前制动压力', NULL), (141, 'fr', 'Pression de freinage avant', NULL),
    (141, 'de', 'Bremsdruck vorne', NULL),
    (144, 'ja', '車速', NULL), (144, 'es', 'Velocidad', NULL), (144, 'zh', '车速', NULL),
    (144, 'fr', 'Vitesse', NULL), (144, 'de', 'Fahrgeschwindigkeit', NULL),
    (145, 'ja', '車輪速', NULL), (145, 'es', 'Velocidad de rueda', NULL), (145, 'zh', '轮速', NULL),
    (145, 'fr', 'Vitesse de roue', NULL), (145, 'de', 'Raddrehzahl', NULL),
    (161, 'ja', '横G', NULL), (161, 'es', 'Aceleración lateral', NULL), (161, 'zh', '横向加速度', NULL),
    (161, 'fr', 'Accélération latérale', NULL), (161, 'de', 'Querbeschleunigung', NULL),
    (162, 'ja', '前後G', NULL), (162, 'es', 'Aceleración longitudinal', NULL), (162, 'zh', '纵向加速度', NULL),
    (162, 'fr', 'Accélération longitudinale', NULL), (162, 'de', 'Längsbeschleunigung', NULL),
    (200, 'ja', 'エンジントルク', NULL), (200, 'es', 'Par motor', NULL), (200, 'zh', '发动机扭矩', NULL),
    (200, 'fr', 'Couple moteur', NULL), (200, 'de', 'Motordrehmoment', NULL),
    (209, 'ja', 'エンジン出力', NULL), (209, 'es', 'Potencia del motor', NULL), (209, 'zh', '发动机功率', NULL),
    (209, 'fr', 'Puissance moteur', NULL), (209, 'de', 'Motorleistung', NULL),
    (300, 'ja', 'バッテリー電圧', NULL), (300, 'es', 'Tensión de batería', NULL), (300, 'zh', '蓄电池电压', NULL),
    (300, 'fr', 'Tension batterie', NULL), (300, 'de', 'Batteriespannung', NULL),
    (400, 'ja', 'タイヤ空気圧', NULL), (400, 'es', 'Presión de neumático', NULL), (400, 'zh', '胎压', NULL),
    (400, 'fr', 'Pression des pneus', NULL), (400, 'de', 'Reifendruck', NULL),
    (601, 'ja', 'ラップタイム', NULL), (601, 'es', 'Tiempo de vuelta', NULL), (601, 'zh', '圈速', NULL),
    (601, 'fr', 'Temps au tour', NULL), (601, 'de', 'Rundenzeit', NULL),
    (1792, 'ja', 'ステアリング舵角', NULL), (1792, 'es', 'Ángulo del volante', NULL), (1792, 'zh', '方向盘转角', NULL),
    (1792, 'fr', 'Angle du volant', NULL), (1792, 'de', 'Lenkradwinkel', NULL),
    (2612, 'ja', 'GPS緯度', NULL), (2612, 'es', 'Latitud GPS', NULL), (2612, 'zh', 'GPS纬度', NULL),
    (2612, 'fr', 'Latitude GPS', NULL), (2612, 'de', 'GPS-Breitengrad', NULL),
    (2613, 'ja', 'GPS経度', NULL), (2613, 'es', 'Longitud GPS', NULL), (2613, 'zh', 'GPS经度', NULL),
    (2613, 'fr', 'Longitude GPS', NULL), (2613, 'de', 'GPS-Längengrad', NULL),
    (2, 'ja', 'なし', NULL), (2, 'es', 'Ninguno', NULL), (2, 'zh', '无', NULL), (2, 'fr', 'Aucun', NULL),
    (2, 'de', 'Keines', NULL),
    (5, 'ja', 'ラップ完了', NULL), (5, 'es', 'Vuelta completada', NULL), (5, 'zh', '完成一圈', NULL),
    (5, 'fr', 'Tour terminé', NULL), (5, 'de', 'Runde beendet', NULL);

COMMIT;
