-- A journal of version 1, as the first journal-keeping program left it: its tables as that version
-- created them, and a batch of three numbers of which the first was written, the second was being
-- written when that program stopped, and the third was never taken. %ID% is the back end's identity
-- column. Statements end at a semicolon at the end of a line.
CREATE TABLE batches (%ID%, created_utc BIGINT NOT NULL, desk TEXT NOT NULL, program_version TEXT NOT NULL,
    format TEXT NOT NULL DEFAULT '');
CREATE TABLE ranges (batch_id BIGINT NOT NULL, seq INTEGER NOT NULL, created_utc BIGINT NOT NULL, desk TEXT NOT NULL,
    format TEXT NOT NULL, range_start BIGINT NOT NULL, range_stop BIGINT NOT NULL, step BIGINT NOT NULL,
    version INTEGER NOT NULL, first_pos INTEGER NOT NULL, count INTEGER NOT NULL, PRIMARY KEY (batch_id, seq));
CREATE TABLE items (%ID%, batch_id BIGINT NOT NULL, pos INTEGER NOT NULL, number TEXT NOT NULL, value BIGINT NOT NULL,
    state TEXT NOT NULL DEFAULT 'open', holder TEXT, holder_desk TEXT, lease_until BIGINT, entry_id BIGINT,
    UNIQUE (batch_id, pos));
CREATE INDEX items_batch_state ON items (batch_id, state);
CREATE TABLE entries (%ID%, time_utc BIGINT NOT NULL, batch_id BIGINT, item_id BIGINT, number TEXT NOT NULL,
    value BIGINT NOT NULL, card_serial BIGINT, card_kind TEXT NOT NULL DEFAULT '', locked INTEGER NOT NULL DEFAULT 0,
    outcome TEXT NOT NULL, reader_port TEXT NOT NULL DEFAULT '', reader_version TEXT NOT NULL DEFAULT '',
    desk TEXT NOT NULL, program_version TEXT NOT NULL, overwritten_by TEXT, overwritten_utc BIGINT);
CREATE INDEX entries_time ON entries (time_utc, id);
CREATE INDEX entries_batch_time ON entries (batch_id, time_utc, id);
CREATE INDEX entries_serial ON entries (card_serial);
CREATE INDEX entries_done_number ON entries (number, time_utc) WHERE outcome = 'done';
CREATE INDEX entries_writing ON entries (id) WHERE outcome = 'writing';
CREATE TABLE desks (desk TEXT PRIMARY KEY, batch_id BIGINT NOT NULL, updated_utc BIGINT NOT NULL);
INSERT INTO batches (id, created_utc, desk, program_version, format)
    VALUES (1, 1796998800000, 'old-desk', '0.9', '0000000ZZZZV');
INSERT INTO ranges VALUES (1, 0, 1796998800000, 'old-desk', '0000000ZZZZV', 1, 3, 1, 2, 0, 3);
INSERT INTO items (id, batch_id, pos, number, value, state, holder, holder_desk, lease_until, entry_id)
    VALUES (1, 1, 0, '000000000012', 12, 'done', NULL, NULL, NULL, 1);
INSERT INTO items (id, batch_id, pos, number, value, state, holder, holder_desk, lease_until, entry_id)
    VALUES (2, 1, 1, '000000000022', 22, 'claimed', 'old-session', 'old-desk', 1796998870000, 2);
INSERT INTO items (id, batch_id, pos, number, value, state) VALUES (3, 1, 2, '000000000032', 32, 'open');
INSERT INTO entries (id, time_utc, batch_id, item_id, number, value, card_serial, card_kind, locked, outcome,
    reader_port, reader_version, desk, program_version)
    VALUES (1, 1796998805000, 1, 1, '000000000012', 12, 536870913, 'HITAG S', 0, 'done', 'ttyUSB0', 'RD 2.1',
    'old-desk', '0.9');
INSERT INTO entries (id, time_utc, batch_id, item_id, number, value, card_serial, card_kind, locked, outcome,
    reader_port, reader_version, desk, program_version)
    VALUES (2, 1796998810000, 1, 2, '000000000022', 22, 536870914, 'HITAG 2', 0, 'writing', 'ttyUSB0', 'RD 2.1',
    'old-desk', '0.9');
INSERT INTO desks VALUES ('old-desk', 1, 1796998800000);
