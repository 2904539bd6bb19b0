-- Marks the file as a Quindaro shop database. The start-up checks this mark
-- before it opens a data folder's database.
PRAGMA application_id = 1364545092;
PRAGMA journal_mode = DELETE;
