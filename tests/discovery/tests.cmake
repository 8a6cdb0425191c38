# The whole discovery suite but the search dialog also runs under ThreadSanitizer (label tsan).
set(discovery_libs LIBS zel_discovery)
zel_add_test(discovery_datagram_test SOURCES discovery/DiscoveryDatagramTest.cpp ${discovery_libs} LABELS tsan)
zel_add_test(discovery_address_table_test
    SOURCES discovery/LocalAddressTableTest.cpp discovery/ReachableInterfacesTest.cpp ${discovery_libs}
    LABELS tsan)
zel_add_test(discovery_system_list_test NETWORK SOURCES discovery/SystemAddressListTest.cpp ${discovery_libs}
    LABELS tsan)
zel_add_test(discovery_finder_test NETWORK SOURCES discovery/UnitFinderTest.cpp ${discovery_libs} LABELS tsan)
# A pass over a silent network at the real clock; the sanitizer stages run the same
# passes in scaled time (EveryRoundProbesEveryInterfaceAndPassesFollowTheClock).
zel_discover_tests(discovery_finder_test
    FILTER "UnitFinderTest.ARealPassWithoutAnswerLastsAboutSixSeconds" LABELS realtime)
zel_add_test(discovery_unit_sim_test NETWORK SOURCES discovery/UnitSimSearchTest.cpp ${discovery_libs} LABELS tsan)
# Whole passes under a junk flood at the real clock; the Scaled rows run ten times faster
# in every stage. The three share one entry (zel_split_test: one process, one network).
zel_split_test(discovery_unit_sim_test real_flood FILTER "Timing/LanFlood.*/RealTime" LABELS realtime)
zel_add_test(discovery_interface_subnet_test
    SOURCES discovery/InterfaceSubnetTest.cpp discovery/PassNeighboursTest.cpp
            discovery/ProbeRoundTest.cpp ${discovery_libs}
    LABELS tsan)
zel_add_test(discovery_neighbour_table_test NETWORK SOURCES discovery/NeighbourTableTest.cpp
    ${discovery_libs} LABELS tsan)
zel_add_test(discovery_firewall_profile_test SOURCES discovery/FirewallProfileTest.cpp ${discovery_libs}
    LABELS tsan)
# Why a search found nothing (the finder's port held, no interface, a firewall), which
# addresses may be a unit's, and which interface leads to a unit.
zel_add_test(discovery_not_found_test NETWORK SOURCES discovery/NotFoundCauseTest.cpp ${discovery_libs})
# The search dialog: searching, the not-found state, searching again, the address field,
# the keyboard, the list of several units, the dialog's size from state to state.
zel_add_test(search_dialog_test GUI NETWORK LIBS zel_search_dialog
    SOURCES discovery/SearchDialogTest.cpp discovery/NotFoundStateTest.cpp
    discovery/SearchDialogKeyboardTest.cpp discovery/UnitChoiceTest.cpp
    discovery/SearchDialogSizeTest.cpp)
